// The six level loaders and the progress file. One loader serves for entering
// its level (from another level, the menu or start-up) and for restarting it
// after a death; only a change of level reloads the lists and shows the
// loading screen.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "levels/levels.h"
#include "platform/error.h"
#include "platform/sound.h"
#include "platform/progress.h"
#include "state/data.h"

namespace {

// Re-read the progress file; rewrite it only upward. A file that cannot be
// written (a read-only folder, a full disk) never ends the game: it is said
// once and play goes on; the old file stays as it was.
void update_progress() {
    game.levels_open = read_progress();
    if (game.levels_open < game.level) {
        game.levels_open = game.level;
        try {
            plat::progress_write(game.level);
        } catch (const plat::Error& e) {
            static bool said = false;
            if (!said)
                std::fprintf(stderr, "vysadek: %s; progress is not saved, the game goes on\n", e.what());
            said = true;
        }
    }
}

// Set when a loader enters another level from 2 up; the progress is raised
// once the loader has finished, so a level file that fails to load leaves it
// alone.
bool raise_progress = false;

struct LevelFiles {
    const char* alien;
    const char* poz;
    const char* dily;
};
const LevelFiles files[7] = {
    {},
    {"data\\al1.dat", "data\\poz1.dat", "data\\dil1_zv.dxg"},
    {"data\\al2.dat", "data\\poz2.dat", "data\\dil2_zv.dxg"},
    {"data\\al3.dat", "data\\poz3.dat", "data\\dil3_zv.dxg"},
    {"data\\al4.dat", "data\\poz4.dat", "data\\dil3_zv.dxg"},
    {"data\\al5.dat", "data\\poz5.dat", "data\\dil3_zv.dxg"},
    {"data\\al6.dat", "data\\poz6.dat", "data\\dil6_zv.dxg"},
};

// Steps 1 and 2 of every loader: stop the music; on a change of level record
// the progress (levels 2 to 6), ask for the loading screen and load the lists.
void enter(int n) {
    plat::music_stop();
    if (game.level != n) {
        raise_progress = n >= 2;
        game.loading_frames = 300;
        alien.load(files[n].alien);
        poz.load(files[n].poz);
        dily.load(files[n].dily);
        zelvan.unpack_soon("cedule" + std::to_string(n));  // the loading card
    }
}

}  // namespace

// What each level shows as it begins: its first backdrop (level 1's with
// its foreground; the lift's second backdrop shows its bottom row, level 6
// its near foreground), and the small pictures of its creatures and set
// pieces (all of the level's alien list).
const std::vector<std::string>& first_view(int level) {
    static const std::vector<std::string> views[7] = {
        {}, {"pozadi1", "predek1"}, {"pozadi1"}, {"pozadi1"}, {"pozadi1"}, {"pozadi1", "pozadi2"}, {"pozadi1", "popr1"},
    };
    return views[level >= 1 && level <= 6 ? level : 0];
}

void unpack_level_pictures() {
    alien.unpack_soon();
    poz.unpack_soon();
    if (game.level >= 1 && game.level < 6) {
        zelvan.unpack_soon("cedule" + std::to_string(game.level + 1));  // its loading card
        alien.read_ahead(files[game.level + 1].alien, {});
        poz.read_ahead(files[game.level + 1].poz, first_view(game.level + 1));
    }
}

void unpack_first_view() {
    // Queued first, so the workers help with them.
    for (const std::string& pic : first_view(game.level)) poz.unpack_soon(pic);
    alien.unpack_soon();
    alien.unpack_all();
    for (const std::string& pic : first_view(game.level))
        if (poz.has(pic)) poz.find(pic);
}

namespace {

// Step 4: the start values common to all six levels, then the level's own.
void start_values(int n, int x, int y, int weapon, int weapons_owned) {
    game.health = 200;
    game.soldier_dead = false;
    game.death_sound_done = false;
    game.on_ground = false;
    game.standing = true;
    game.walk_frame = 1;
    game.facing = 1;
    game.jump_phase = 30;
    game.fall_speed = 0.0f;
    game.hurt_frame = 100;
    game.muzzle_flash = false;
    game.fire_interval = 8;
    game.fire_delay = 0;
    game.trigger_frames = 0;
    game.ammo_shotgun = 4;
    game.ammo_rifle = 10;
    game.ammo_smg = 50;
    game.ammo_mg = 100;
    game.ammo_rpg = 3;
    game.explosion_frame = 20;
    game.rocket_x = -100;
    game.rocket_y = -500;
    game.rocket_dir = 0;
    game.world_x = 0;
    game.world_y = 0;
    game.death_frames = 0;
    game.soldier_x = x;
    game.soldier_y = y;
    game.weapon = weapon;
    game.weapons_owned = weapons_owned;
    game.level = n;
}

void place(actor& a, int x, int y, int section) {
    a.x = x;
    a.y = y;
    a.section = section;
}

// Every record of the table out of play (section 0), then the level's own.
struct Placement {
    int record, x, y, section;
};
template <size_t N>
void place_ammo(const Placement (&list)[N]) {
    for (actor& a : game.ammo_pickups) {
        place(a, 530, 475, 0);
        a.done = false;
    }
    for (const Placement& p : list) place(game.ammo_pickups[p.record], p.x, p.y, p.section);
}

}  // namespace

int read_progress() {
    // Each message is said once a run; the file is re-read at every level.
    static bool said_damaged = false, said_low = false;
    std::optional<int> v = plat::progress_read();
    if (v) {
        if (*v < 1 && !said_low)
            std::fprintf(stderr, "vysadek: %s holds %d; only the first mission is open\n",
                         plat::progress_name().c_str(), *v);
        said_low |= *v < 1;
        return *v;
    }
    // A new player has no progress yet: nothing to say.
    if (!said_damaged && !plat::progress_missing())
        std::fprintf(stderr, "vysadek: %s is damaged; only the first mission is open\n",
                     plat::progress_name().c_str());
    said_damaged = true;
    return 1;
}

void load_level_1() {
    enter(1);
    dily.stop(0);
    start_values(1, 552, 460, 1, 1);
    game.section = 1;
    load_first_terrain(("levely\\poz" + std::to_string(1) + ".bmp").c_str());

    for (shot& s : game.impacts) s.frame = 50;  // no impact flash showing
    for (actor& a : game.objects) {  // the coconuts
        a.x = -50;
        a.y = -50;
        a.done = true;
    }
    for (actor* table : {game.creatures, game.crawlers, game.flyers})
        for (int i = 0; i < 6; ++i) {
            place(table[i], 0, 0, 0);
            table[i].hit_frame = 100;
            if (table != game.flyers) table[i].aux = 0;
        }
    place_ammo({{0, 248, 475, 1}, {1, 795, 45, 2}, {2, 465, 660, 4}, {3, 250, 510, 6},
                {4, 555, 660, 2}, {6, 510, 670, 1}, {7, 510, 670, 3}, {8, 660, 776, 7}});
    place(game.weapon_pickups[0], 85, 35, 3);
    place(game.weapon_pickups[1], 600, 635, 7);
    game.weapon_pickups[0].done = game.weapon_pickups[1].done = false;
    const struct { int x, y, section; } throwers[6] = {
        {850, -30, 1}, {850, -30, 2}, {905, 205, 2}, {775, -45, 4}, {850, 50, 5}, {910, 150, 6},
    };
    const struct { int x, y, section; } crawlers[6] = {
        {420, 615, 1}, {120, 615, 2}, {400, 615, 2}, {200, 610, 3}, {100, 610, 4}, {950, 610, 4},
    };
    for (int i = 0; i < 6; ++i) {
        place(game.creatures[i], throwers[i].x, throwers[i].y, throwers[i].section);
        game.creatures[i].hit_points = 50;
        game.creatures[i].damage = 0;
        place(game.crawlers[i], crawlers[i].x, crawlers[i].y, crawlers[i].section);
        game.crawlers[i].hit_points = 50;
        game.crawlers[i].damage = 0;
    }
    const struct { int x, aux; } wasps[4] = {{950, 2}, {10, 4}, {950, 3}, {10, 5}};
    for (int i = 0; i < 4; ++i) {
        place(game.flyers[i], wasps[i].x, 0, 6);
        game.flyers[i].hit_points = 10;
        game.flyers[i].aux = wasps[i].aux;
        game.flyers[i].damage = 0;
    }
    dily.play(0);
}

void load_level_2() {
    enter(2);
    dily.stop(0);
    dily.stop(1);
    start_values(2, 500, 683, 3, 3);
    game.heli_sound_frames = 0;
    game.level2_active = false;
    game.level2_frames = 0;
    load_first_terrain("levely\\poz2_1.bmp");
    for (actor& a : game.creatures) {  // the runners
        a.x = -3000 + game_random(1000);
        a.y = 630;
        a.hit_frame = 100;
        a.dx = 5 + game_random(5);
        a.damage = 0;
        a.hit_points = 3;
    }
    actor& h = game.helicopter[0];
    h.x = 200;
    h.y = -100;
    h.dy = 3;
    h.dx = 3;
    h.damage = 0;
    for (int i = 0; i < 4; ++i) {  // the helicopter's drops
        game.ammo_pickups[i].x = 0;
        game.ammo_pickups[i].y = -100;
        game.ammo_pickups[i].aux = -200 * (i + 1);
    }
}

void load_level_3() {
    enter(3);
    start_values(3, 50, 650, 3, 3);
    game.section = 1;
    game.bars_x = 940;
    game.bars_y = 425;
    game.bars_hits = 0;
    game.door_sound_on = false;
    game.rush_frames = 0;
    game.rush_sound_played = false;
    load_first_terrain(("levely\\poz3_" + std::to_string(1) + ".bmp").c_str());
    for (actor& a : game.creatures) {
        a.x = -200;
        a.y = 580;
        a.hit_frame = 100;
        a.dx = 5 + game_random(5);
        a.damage = 0;
        a.hit_points = 2;
    }
    for (actor& a : game.flyers) {
        a.x = 0;
        a.y = 0;
        a.hit_frame = 100;
    }
    const struct { int x, aux; } bats[4] = {{950, 3}, {10, 5}, {950, 2}, {10, 6}};
    for (int i = 0; i < 4; ++i) {
        actor& b = game.flyers[i];
        b.damage = 0;
        b.hit_points = 10;
        b.x = bats[i].x;
        b.y = 0;
        b.aux = bats[i].aux;
    }
    place_ammo({{0, 330, 475, 1}, {1, 300, 640, 2}, {2, 500, 640, 2}, {3, 600, 640, 3},
                {4, 700, 640, 3}, {6, 610, 630, 4}, {7, 410, 630, 5}, {8, 700, 630, 5}});
    place(game.weapon_pickups[0], 850, 635, 5);
    game.weapon_pickups[0].done = false;
    dily.play(0);
    dily.stop(3);
    dily.stop(4);
}

void load_level_4() {
    enter(4);
    dily.stop(0);
    start_values(4, 500, 559, 4, 4);
    game.creatures_held = true;
    game.lever_on = false;
    game.elevator_x = 845;
    game.elevator_y = -180;
    game.elevator_down = false;
    game.riding_elevator = false;
    game.lever_sound_played = false;
    load_first_terrain("levely\\poz4_1.bmp");
    for (int i = 0; i < 6; ++i) {
        const int c = 200 + 820 * i;
        actor& b = game.creatures[i];  // the biters
        b.x = 1500;
        b.y = 490;
        b.hit_frame = 100;
        b.dx = 6 + game_random(2);
        b.dy = 30 + game_random(6);
        b.damage = 0;
        b.hit_points = 7;
        game.objects[i].x = c;  // the crates, at world x
        game.objects[i].y = 530;
        game.ammo_pickups[i].x = c + 10;
        game.ammo_pickups[i].y = 500;
        game.ammo_pickups[i].done = false;
    }
    for (int i = 6; i < 12; ++i) {
        game.ammo_pickups[i].x = 5530 + 220 * (i - 6);
        game.ammo_pickups[i].y = 580;
        game.ammo_pickups[i].done = false;
    }
    game.weapon_pickups[0].x = 220;
    game.weapon_pickups[0].y = 495;
    game.weapon_pickups[0].done = false;
    dily.play(0);
    dily.stop(3);
    dily.stop(4);
}

void load_level_5() {
    enter(5);
    start_values(5, 500, 400, 4, 5);
    game.lift_x = 442;
    game.lift_y = 317;
    game.fall_sound_played = false;
    load_first_terrain("levely\\poz5_1.bmp");
    for (int i = 0; i < 6; ++i) {  // pickups at world y
        game.ammo_pickups[i].x = 500;
        game.ammo_pickups[i].done = false;
        game.ammo_pickups[i].y = 10 - 800 * i;
    }
    for (int i = 0; i < 6; ++i) {  // the devils: 0..2 right side, 3..5 left
        actor& d = game.creatures[i];
        d.x = i < 3 ? 800 : 40;
        d.y = i < 3 ? -290 : -490;
        d.aux = 0;
        d.hit_frame = 100;
        d.phase = 1;
        d.damage = 0;
        d.hit_points = 7;
        d.dy = 2 + game_random(5);
        d.dx = 3 + game_random(5);
    }
    for (int i = 0; i < 6; ++i) {  // their fireballs
        game.objects[i].x = i < 3 ? 1800 : 1400;
        game.objects[i].y = 490;
        game.objects[i].done = false;
    }
    dily.play(3);
}

void load_level_6() {
    enter(6);
    start_values(6, 500, 583, 4, 5);
    game.foreground_x = 0;
    game.switch_on = false;
    game.beacon_frame = 0;
    game.rope_length = 0;
    game.heli_heard = false;
    game.ending_music_started = false;
    game.game_won = false;
    load_first_terrain("levely\\poz6_1.bmp");
    for (actor& w : game.creatures) {  // the wolves
        w.x = 2000;
        w.y = 580;
        w.hit_frame = 100;
        w.dx = 5 + game_random(10);
        w.damage = 0;
        w.hit_points = 7;
    }
    game.helicopter[0].x = 200;
    game.helicopter[0].y = -300;
    for (int i = 0; i < 12; ++i) {  // at world x
        game.ammo_pickups[i].x = 600 + 500 * i;
        game.ammo_pickups[i].y = 630;
        game.ammo_pickups[i].done = false;
    }
    for (snowflake& s : game.snowflakes) {
        s.x = 1500 + game_random(300);
        s.y = 400 + game_random(200);
        s.speed = 10 + game_random(20);
    }
    dily.play(0);
}

void call_loader(int n) {
    raise_progress = false;
    switch (n) {
        case 1: load_level_1(); break;
        case 2: load_level_2(); break;
        case 3: load_level_3(); break;
        case 4: load_level_4(); break;
        case 5: load_level_5(); break;
        case 6: load_level_6(); break;
        default: break;
    }
    if (raise_progress) update_progress();
    raise_progress = false;
}
