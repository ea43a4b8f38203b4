// --bench: what a tick costs, with rendering (the mean, the 99th percentile
// and the longest of each line), in the menu, in play, in combat, on
// entering each level, and over every replay under tests/replays played
// through.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "levels/levels.h"
#include "platform/filenames.h"
#include "platform/input.h"
#include "platform/pictures.h"
#include "platform/progress.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/texts.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "state/data.h"

namespace {

using bench_clock = std::chrono::steady_clock;

double ms_since(bench_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(bench_clock::now() - t0).count();
}

// The mean, the 99th percentile and the longest of a line's ticks.
struct TickFigures {
    double mean = 0, p99 = 0, longest = 0;
};
TickFigures figures(std::vector<double> ms) {
    TickFigures f;
    if (ms.empty()) return f;
    double sum = 0;
    for (double v : ms) sum += v;
    f.mean = sum / double(ms.size());
    std::sort(ms.begin(), ms.end());
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    f.longest = ms.back();
    return f;
}
void print_line(const std::string& what, const std::vector<double>& ms, const std::string& note = "") {
    const TickFigures f = figures(ms);
    std::printf("%-34s %8.3f ms per tick, 99%% %7.3f, longest %7.3f ms (%zu ticks%s)\n", what.c_str(), f.mean,
                f.p99, f.longest, ms.size(), note.c_str());
}

// The time a frame leaves after its tick (at most 8 ms, as a page's frame
// gives), in which the pictures queued are unpacked: a page's frame does it
// itself, a desktop's workers do it while the loop sleeps, and here they are
// waited for as long. Not counted. Without it the ticks of a headless run
// come back to back and the workers lag behind the play.
void idle_after_tick() { plat::idle_for_pictures(plat::milliseconds() + 8); }

// One tick as a headless run plays it, timed: the events given for it, the
// handlers, the tick.
double timed_tick(const std::vector<ScriptEvent>& input, size_t& next, int64_t tick) {
    const auto t0 = bench_clock::now();
    while (next < input.size() && input[next].tick == tick) apply_script_event(input[next++]);
    deliver_events();
    Timer1Timer();
    const double ms = ms_since(t0);
    plat::advance_silent_time(20);
    idle_after_tick();
    return ms;
}

// The replays beside the program's source: tests/replays under the working
// folder, else two folders up from the program (a build's game folder).
std::string replays_folder() {
    for (const std::string& dir : {std::string("tests/replays"), plat::executable_dir() + "../../tests/replays"}) {
        if (plat::file_kind(dir + "/level1.txt") == plat::FileKind::File) return dir;
    }
    return "";
}

// Every replay played through from a fresh game, as `--headless` plays it:
// the longest tick of each and over all. Says nothing without the replays.
void bench_replays() {
    const std::string dir = replays_folder();
    if (dir.empty()) return;
    std::vector<std::string> names;
    for (const std::string& n : plat::files_in(dir))
        if (n.size() > 4 && n.substr(n.size() - 4) == ".txt") names.push_back(n);
    std::sort(names.begin(), names.end());
    const std::string language = plat::language();
    double longest = 0;
    std::string where;
    std::vector<double> all;
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = plat::read_whole_file(dir + "/" + name);
        const std::string text(bytes.begin(), bytes.end());
        int level = 0;
        int64_t ticks = -1;
        std::string lang = "cs";
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("#! run: ", 0) != 0) continue;
            std::istringstream words(line.substr(8));
            for (std::string w, v; words >> w;) {
                if (!(words >> v)) break;
                if (w == "--level") level = std::stoi(v);
                if (w == "--ticks") ticks = std::stoll(v);
                if (w == "--lang") lang = v;
            }
        }
        const std::vector<ScriptEvent> input = parse_input_script(text, name);
        if (ticks < 0) ticks = input.empty() ? 1 : input.back().tick;
        // A fresh game, as a new run starts one.
        plat::release_all_keys();
        for (plat::InputEvent m; plat::pop_mouse_event(m);) {
        }
        plat::music_take_completion();
        const std::optional<std::string> progress = script_progress(text);
        plat::progress_in_memory(progress ? *progress : "1\r\n", name);
        plat::use_language(lang);
        game = Game{};
        create();
        init();
        if (level) start_level_directly(level);
        else unpack_title();
        std::vector<double> ms;
        size_t next = 0;
        for (int64_t tick = 1; tick <= ticks && !plat::window_closed(); ++tick) {
            ms.push_back(timed_tick(input, next, tick));
            if (tick == 1) after_first_tick(level);
            if (ms.back() > longest) {
                longest = ms.back();
                where = name.substr(0, name.size() - 4) + ", tick " + std::to_string(tick);
            }
        }
        plat::forget_close();
        const size_t at = size_t(std::max_element(ms.begin(), ms.end()) - ms.begin());
        print_line("replay " + name.substr(0, name.size() - 4), ms, ms.empty() ? "" : ", longest at " + std::to_string(at + 1));
        all.insert(all.end(), ms.begin(), ms.end());
    }
    plat::use_language(language);
    const TickFigures f = figures(all);
    std::printf("%-34s %8.3f ms (%s), 99%% %.3f ms, over %zu ticks\n", "every replay, longest tick", f.longest,
                where.c_str(), f.p99, all.size());
}

}  // namespace

int run_bench(int ticks) {
    // `each` runs before every tick: it keeps the scene busy and the soldier
    // alive, so every tick measured is a full one.
    auto measure = [&](const char* what, const std::function<void(int)>& each) {
        std::vector<double> ms;
        for (int i = 0; i < ticks; ++i) {
            const auto t0 = bench_clock::now();
            if (each) each(i);
            deliver_events();
            Timer1Timer();
            ms.push_back(ms_since(t0));
            plat::advance_silent_time(20);
            // A level's end loads the next level, whose pictures the page
            // unpacks in this time and the desktop's workers meanwhile.
            idle_after_tick();
        }
        const size_t at = size_t(std::max_element(ms.begin(), ms.end()) - ms.begin());
        print_line(what, ms, ", longest at " + std::to_string(at + 1));
    };
    // The shared lists unpacked, as a game has them once the title has
    // shown for a while.
    for (plat::PictureList* list : {&zelvan, &zbrane}) {
        list->unpack_soon();
        list->unpack_all();
    }
    // And the rest of what the title's frames leave time for (the page's
    // text readied).
    while (plat::idle_for_pictures(plat::milliseconds() + 8)) {
    }
    game.title_screen = false;
    game.in_menu = true;
    game.menu_mouse_x = 100;
    game.menu_mouse_y = 150;
    measure("menu", nullptr);

    auto enter = [](int level) {
        start_level_directly(level);
        // Play as it goes on: every picture of the level unpacked.
        unpack_level_pictures();
        alien.unpack_all();
        poz.unpack_all();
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

    // Entering each level from another one, as the menu does: the loader
    // (its lists, sounds and terrain), the loading card's 300 ticks, which
    // the pictures are unpacked behind, then the first tick of play. The
    // median of five entries each, and the longest loading-card tick.
    std::vector<double> load_ms[7], card_ms[7], first_ms[7];
    for (int round = 0; round < 5; ++round)
        for (int level : {2, 3, 4, 5, 6, 1}) {
            game.title_screen = false;
            game.in_menu = false;
            auto t0 = bench_clock::now();
            load_level(level);
            load_ms[level].push_back(ms_since(t0));
            std::vector<double> card;
            while (game.loading_frames > 0) {
                t0 = bench_clock::now();
                deliver_events();
                Timer1Timer();
                card.push_back(ms_since(t0));
                plat::advance_silent_time(20);
                idle_after_tick();
            }
            card_ms[level].push_back(figures(card).longest);
            t0 = bench_clock::now();
            deliver_events();
            Timer1Timer();
            first_ms[level].push_back(ms_since(t0));
            plat::advance_silent_time(20);
        }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (int level = 1; level <= 6; ++level) {
        char name[48];
        std::snprintf(name, sizeof name, "entering level %d", level);
        std::printf("%-34s %8.1f ms, loading card's longest tick %.1f ms, first tick %.1f ms\n", name,
                    median(load_ms[level]), median(card_ms[level]), median(first_ms[level]));
    }
    bench_replays();
    return 0;
}
