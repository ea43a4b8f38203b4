// --bench: the cost of one tick, with rendering, in the menu, in play, in
// combat and on entering each level.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/sound.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "state/data.h"

int run_bench(int ticks) {
    using clock = std::chrono::steady_clock;
    // `each` runs before every tick: it keeps the scene busy and the soldier
    // alive, so every tick measured is a full one.
    auto measure = [&](const char* what, const std::function<void(int)>& each) {
        auto t0 = clock::now();
        for (int i = 0; i < ticks; ++i) {
            if (each) each(i);
            deliver_events();
            Timer1Timer();
            plat::advance_silent_time(20);
        }
        double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count() / ticks;
        std::printf("%-34s %8.3f ms per tick (%d ticks)\n", what, ms, ticks);
    };
    game.title_screen = false;
    game.in_menu = true;
    game.menu_mouse_x = 100;
    game.menu_mouse_y = 150;
    measure("menu", nullptr);

    auto enter = [](int level) {
        start_level_directly(level);
        plat::release_all_keys();
        plat::key_event(plat::VK_RIGHT, true);
    };
    // Plain play: walking right, nothing fired.
    for (int level : {1, 2, 6}) {
        enter(level);
        char name[48];
        std::snprintf(name, sizeof name, "play, level %d", level);
        measure(name, [](int) { game.health = 200; });
    }

    // Each level with its creatures and set pieces awake, the soldier firing
    // the machine gun (kept loaded and alive).
    auto firing = [](int) {
        game.health = 200;
        game.soldier_dead = false;
        game.ammo_mg = 100;
        if (!game.trigger_held) {
            plat::InputEvent m;
            m.kind = plat::InputEvent::Press;
            m.button = 0;
            plat::push_mouse_event(m);
        }
    };
    for (int level = 1; level <= 6; ++level) {
        enter(level);
        game.weapons_owned = 4;
        game.weapon = 4;
        if (level == 2 || level == 6) game.world_x = -700;  // runners and wolves awake
        if (level == 3) game.rush_frames = 100;              // the rushers run
        if (level == 4) game.world_x = -400;                 // the biters awake
        if (level == 5) {
            plat::key_event(plat::VK_RIGHT, false);  // stay on the lift
            game.world_y = 400;                      // the devils are there
        }
        char name[48];
        std::snprintf(name, sizeof name, "level %d, creatures, firing", level);
        measure(name, firing);
    }

    // Combat at its busiest: all 11 bullets in flight, 11 bursts, the rocket,
    // a running explosion and a splash, in a scrolling level.
    enter(2);
    measure("combat, everything at once", [](int t) {
        game.health = 200;
        for (int i = 0; i < 11; ++i) {
            game.shots[i] = shot{100.0 + 80 * i, 200.0 + 10 * i, 25, 0, true, 1, 0};
            game.impacts[i] = shot{120.0 + 80 * i, 300, 0, 0, false, 0, 1 + (t + i) % 7};
        }
        game.rocket_x = 100 + (t * 20) % 900;
        game.rocket_y = 400;
        game.rocket_dir = 1;
        game.explosion_frame = 1 + t % 12;
        game.explosion_x = 600;
        game.explosion_y = 300;
        game.hurt_frame = 1 + t % 12;
    });
    plat::release_all_keys();

    // Entering each level from another one: the loader (its lists, sounds
    // and terrain), then the first tick, which unpacks the pictures in view.
    // The median of five entries each.
    std::vector<double> load_ms[7], first_ms[7];
    for (int round = 0; round < 5; ++round)
        for (int level : {2, 3, 4, 5, 6, 1}) {
            auto t0 = clock::now();
            start_level_directly(level);
            auto t1 = clock::now();
            deliver_events();
            Timer1Timer();
            plat::advance_silent_time(20);
            auto t2 = clock::now();
            load_ms[level].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            first_ms[level].push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (int level = 1; level <= 6; ++level) {
        char name[48];
        std::snprintf(name, sizeof name, "entering level %d", level);
        std::printf("%-34s %8.1f ms, first tick %.1f ms\n", name, median(load_ms[level]), median(first_ms[level]));
    }
    return 0;
}
