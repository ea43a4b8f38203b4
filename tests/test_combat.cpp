// Bullets, impact bursts, the rocket, the explosion, the hit tests, the HUD
// and the pickups.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/journal.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "state/combat.h"
#include "support.h"

using namespace testing_support;

namespace {

// Level 4 at its start is a quiet firing range: the biters are held back
// until the world scrolls, and the soldier stands on open ground.
void firing_range(GameDir& dir) {
    start_game(dir);
    start_level_directly(4);
    release_all();
    game.aim = -30;  // over the rock, out of the screen's top
}

// Selects a weapon with its number key, as a player does: one tick held,
// one tick released.
void select_weapon(int n) {
    press_key(plat::vk_digit(n));
    tick();
    release_key(plat::vk_digit(n));
    tick();
}

void press(int button) {
    down(button, 0, 0);
}
void release(int button) {
    up(button, 0, 0);
}

// Runs n ticks and returns the ticks (1-based) in which a bullet was spawned.
std::vector<int> bullet_ticks(int n) {
    std::vector<int> out;
    for (int t = 1; t <= n; ++t) {
        const int before = game.next_shot;
        tick();
        if (game.next_shot != before) out.push_back(t);
    }
    return out;
}

// A bare state for the shot routines: a blank map, the soldier at (500, 400).
void bare_state(const plat::Bitmap& map = make_map({})) {
    game = Game{};
    game.terrain_map = map;
    game.soldier_x = 500;
    game.soldier_y = 400;
    game.facing = 1;
    for (shot& i : game.impacts) i.frame = 50;
    game.explosion_frame = 20;
    game.rocket_x = game.rocket_y = -500;
}

}  // namespace

TEST(Combat, CadenceOfTheHandWeapons) {
    // Held from a press before tick 1. The bullets come from their own
    // counter; ammunition is spent at the weapon's cadence by the soldier draw.
    struct Case {
        int weapon, ticks;
        std::vector<int> bullets;
        int spent;
    } cases[] = {
        // The shotgun: one bullet per press, however long it is held.
        {1, 20, {1}, 1},
        // The rifle's shot step runs only from the 5th frame of the press; its
        // counter carries 3 from the machine gun's wait, so 11 more steps.
        {2, 30, {15, 29}, 3},
        {3, 24, {1, 7, 13, 19}, 6},
        {4, 24, {1, 5, 9, 13, 17, 21}, 6},
    };
    GameDir dir("9\r\n");
    for (const Case& c : cases) {
        firing_range(dir);
        ticks(40);  // the shotgun reloads in the first 31 frames of a level
        select_weapon(c.weapon);
        const int ammo_before[5] = {game.ammo_shotgun, game.ammo_rifle, game.ammo_smg, game.ammo_mg};
        press(0);
        EXPECT_EQ(bullet_ticks(c.ticks), c.bullets) << "weapon " << c.weapon;
        const int ammo_after[5] = {game.ammo_shotgun, game.ammo_rifle, game.ammo_smg, game.ammo_mg};
        EXPECT_EQ(ammo_before[c.weapon - 1] - ammo_after[c.weapon - 1], c.spent) << "weapon " << c.weapon;
        release(0);
    }
}

TEST(Combat, RifleCarriesItsCounterAcrossBursts) {
    GameDir dir("9\r\n");
    firing_range(dir);
    ticks(5);  // the machine gun's counter waits at 3
    press_key(plat::vk_digit(2));
    tick();
    release_key(plat::vk_digit(2));
    press(0);
    EXPECT_EQ(bullet_ticks(20), std::vector<int>({15}));  // counter 3 carried in
    release(0);                                           // counter now at 5 (steps 16..20)
    ticks(30);                                            // no shot step while the trigger is up
    EXPECT_EQ(game.shot_timer, 5);
    press(0);
    EXPECT_EQ(bullet_ticks(20), std::vector<int>({13}));  // steps from tick 5: 6, 7, .. 14 at tick 13
}

TEST(Combat, WeaponChangeWhileFiringCanMissTheCount) {
    // The submachine gun's counter is at 4 when key 4 selects the machine gun
    // (interval 4): exact equality never comes, yet ammunition is spent.
    GameDir dir("9\r\n");
    firing_range(dir);
    select_weapon(3);
    press(0);
    EXPECT_EQ(bullet_ticks(4), std::vector<int>({1}));
    press_key(plat::vk_digit(4));
    const int mg = game.ammo_mg;
    EXPECT_TRUE(bullet_ticks(30).empty());
    EXPECT_LT(game.ammo_mg, mg);
    release(0);
    tick();
    press(0);
    EXPECT_EQ(bullet_ticks(1), std::vector<int>({1}));  // a new press fires at once
}

TEST(Combat, EmptyShotgunNeverFires) {
    // A press with the submachine gun while key 1 is held arrives at the
    // shotgun, past its checks: with no shells nothing may come of it.
    GameDir dir("9\r\n");
    firing_range(dir);
    select_weapon(3);
    game.ammo_shotgun = 0;
    press_key(plat::vk_digit(1));
    press(0);
    EXPECT_TRUE(bullet_ticks(10).empty());
    EXPECT_EQ(game.ammo_shotgun, 0);
    EXPECT_EQ(game.weapon, 1);
}

TEST(Combat, RingOverwritesTheOldestBullet) {
    bare_state();
    for (shot& s : game.shots) {
        s.active = true;
        s.x = 100;
        s.y = 100;
        s.dx = 1;
        s.facing = 1;
    }
    game.next_shot = 0;
    game.trigger_held = game.shot_armed = true;
    game.weapon = 4;
    game.fire_interval = 4;
    game.shot_timer = 3;
    update_shots();
    EXPECT_EQ(game.next_shot, 1);
    EXPECT_DOUBLE_EQ(game.shots[0].x, 500 + 50 - 20 + 25.0);  // spawned and moved once
    EXPECT_DOUBLE_EQ(game.shots[1].x, 101);
    game.next_shot = 10;
    game.shot_timer = 3;
    update_shots();
    EXPECT_EQ(game.next_shot, 0);  // wraps
}

TEST(Combat, WhereABulletEnds) {
    // The screen is 0..1024 by 0..768 after truncation towards zero; a
    // bullet that ends starts its burst where it stopped.
    struct Case {
        double x, y, dx, dy;
        int facing;
        bool flies;
    } cases[] = {
        {24.5, 300, 25, 0, -1, true},  // x -0.5 truncates to 0
        {10, 300, 25, 0, -1, false},   // x -15
        {1000, 100, 24, 0, 1, true},   // x 1024
        {1000, 100, 25, 0, 1, false},  // x 1025
        {300, 743, 0, 25, 1, true},    // y 768
        {300, 744, 0, 25, 1, false},   // y 769
        {300, 20, 0, -20.5, 1, true},  // y -0.5
        {300, 20, 0, -21, 1, false},   // y -1
    };
    for (const Case& c : cases) {
        bare_state();
        game.shots[3] = shot{c.x, c.y, c.dx, c.dy, true, c.facing, 0};
        update_shots();
        EXPECT_EQ(game.shots[3].active, c.flies) << c.x << "," << c.y;
        EXPECT_EQ(game.impacts[3].frame, c.flies ? 50 : 1);
        if (!c.flies) {
            EXPECT_DOUBLE_EQ(game.impacts[3].x, c.x + c.facing * c.dx);
        }
    }
    // Rock from x 600: the pixel before it is open, the first one ends it.
    for (auto [x0, flies] : {std::pair{574.0, true}, {575.0, false}}) {
        bare_state(make_map({{600, 0, 1024, 768}}));
        game.shots[0] = shot{x0, 300, 25, 0, true, 1, 0};
        update_shots();
        EXPECT_EQ(game.shots[0].active, flies) << x0;
    }
}

TEST(Combat, BurstOnlyWhenItsRecordIsFree) {
    GameDir dir("9\r\n");
    start_game(dir);  // the burst pictures
    for (auto [frame, starts] : {std::pair{10, false}, {11, true}}) {
        bare_state();
        game.impacts[5].frame = frame;
        game.shots[5] = shot{1020, 100, 25, 0, true, 1, 0};
        update_shots();
        EXPECT_FALSE(game.shots[5].active);
        EXPECT_EQ(game.impacts[5].frame == 1, starts) << frame;
    }
    // A burst shows for frames 1..7 and frees its record after frame 10.
    bare_state();
    game.impacts[0] = shot{300, 200, 0, 0, false, 0, 1};
    plat::journal().enabled = true;
    int shown = 0;
    for (int i = 0; i < 12; ++i) {
        plat::journal().events.clear();
        draw_impacts();
        shown += has_event(plat::journal().events, "\"ohen_strela");
    }
    plat::journal().enabled = false;
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(game.impacts[0].frame, 13);
}

TEST(Combat, HitBoxEdgesAreStrict) {
    // The target's picture starts at (300, 300): the box is x 280..400 and
    // y 310..440, both ends excluded.
    struct Case {
        double x, y;
        bool hit;
    } cases[] = {
        {280, 350, false}, {281, 350, true}, {399, 350, true}, {400, 350, false},
        {350, 310, false}, {350, 311, true}, {350, 439, true}, {350, 440, false},
        {280.9, 350, false}, {399.9, 350, true},
    };
    for (const Case& c : cases) {
        bare_state();
        game.shots[2] = shot{c.x, c.y, 0, 0, true, 1, 0};
        EXPECT_EQ(shot_hit_test(300, 300), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_FALSE(game.shots[2].active);
            EXPECT_DOUBLE_EQ(game.shots[2].x, -3000.0);
        }
        // The rocket's box is the same.
        bare_state();
        game.rocket_x = int(c.x);
        game.rocket_y = int(c.y);
        EXPECT_EQ(shot_hit_test(300, 300), c.hit) << "rocket " << c.x << "," << c.y;
    }
}

TEST(Combat, BulletsAndTheRocketInOneBox) {
    bare_state();
    game.shots[7] = shot{350, 350, 0, 0, true, 1, 0};
    game.shots[4] = shot{360, 350, 0, 0, true, 1, 0};
    game.rocket_x = 350;
    game.rocket_y = 350;
    EXPECT_TRUE(shot_hit_test(300, 300));
    EXPECT_FALSE(game.shots[4].active);  // the lower index first
    EXPECT_TRUE(game.shots[7].active);
    EXPECT_EQ(game.explosion_frame, 20);  // the rocket was not asked
    EXPECT_TRUE(shot_hit_test(300, 300));
    EXPECT_FALSE(game.shots[7].active);
    EXPECT_TRUE(shot_hit_test(300, 300));  // now the rocket: it explodes and flies on
    EXPECT_EQ(game.explosion_frame, 1);
    EXPECT_EQ(game.explosion_x, 280);
    EXPECT_EQ(game.explosion_y, 260);
    EXPECT_EQ(game.rocket_x, 350);
    // A running explosion is locked through frame 10.
    game.rocket_x = 150;
    for (auto [frame, restarts] : {std::pair{10, false}, {11, true}, {12, true}}) {
        game.explosion_frame = frame;
        EXPECT_TRUE(shot_hit_test(100, 300));
        EXPECT_EQ(game.explosion_frame == 1, restarts) << frame;
        EXPECT_EQ(game.explosion_x == 80, restarts) << frame;
        game.explosion_x = 280;
    }
}

TEST(Combat, TouchBoxIsStrict) {
    bare_state();
    struct Case {
        int sx, sy;
        bool touches;
    } cases[] = {{280, 350, false}, {281, 350, true}, {379, 350, true}, {380, 350, false},
                 {300, 280, false}, {300, 281, true}, {300, 419, true}, {300, 420, false}};
    for (const Case& c : cases) {
        game.soldier_x = c.sx;
        game.soldier_y = c.sy;
        EXPECT_EQ(touches_soldier(300, 300), c.touches) << c.sx << "," << c.sy;
    }
}

TEST(Combat, SplashFramesAndNothingOutside) {
    GameDir dir("9\r\n");
    start_game(dir);
    plat::journal().enabled = true;
    for (int f : {-1, 0, 1, 3, 4, 9, 10, 12, 13, 50, 100}) {
        plat::journal().events.clear();
        draw_hit_splash(10, 20, f);
        const char* want = f >= 1 && f <= 3 ? "zas1" : f <= 6 && f > 0 ? "zas2" : f <= 9 && f > 0 ? "zas3"
                           : f <= 12 && f > 0 ? "zas4" : nullptr;
        if (want) EXPECT_TRUE(has_event(plat::journal().events, want)) << f;
        else EXPECT_TRUE(plat::journal().events.empty()) << f;
    }
    plat::journal().enabled = false;
}

TEST(Rocket, LaunchFlightAndParking) {
    GameDir dir("9\r\n");
    firing_range(dir);
    game.weapons_owned = 5;
    game.weapon = 5;
    game.soldier_x = 100;
    press(0);
    EXPECT_EQ(game.rocket_x, 130);
    EXPECT_EQ(game.rocket_y, game.soldier_y - 25);
    EXPECT_EQ(game.ammo_rpg, 2);
    release(0);
    press(0);  // refused while it flies
    EXPECT_EQ(game.ammo_rpg, 2);
    release(0);
    tick();
    EXPECT_EQ(game.rocket_x, 150);  // 20 px a frame, through any rock
    for (int i = 0; i < 60 && game.rocket_x > 0; ++i) tick();
    EXPECT_EQ(game.rocket_x, -500);

    // Launched beyond 1020: spent, with its sound, but never drawn.
    game.soldier_x = 995;
    game.facing = 1;
    plat::journal().enabled = true;
    plat::journal().events.clear();
    press(0);
    deliver_events();
    EXPECT_TRUE(has_event(plat::journal().events, "[\"wave\",\"DXWaveList1\",5,\"play\"]"));
    EXPECT_EQ(game.ammo_rpg, 1);
    release(0);
    auto ev = tick_events();
    EXPECT_FALSE(has_event(ev, "raketa"));
    EXPECT_EQ(game.rocket_x, -500);
}

TEST(Rocket, EndingAMoveAtZeroOrOneParksOnlyAtTheNextStep) {
    GameDir dir("9\r\n");
    start_game(dir);  // the rocket's picture
    for (int start : {20, 21}) {
        bare_state();
        game.rocket_x = start;
        game.rocket_y = 300;
        game.rocket_dir = -1;
        draw_rocket();
        EXPECT_EQ(game.rocket_x, start - 20);  // 0 or 1: not below 0
        draw_rocket();
        EXPECT_EQ(game.rocket_x, -500);
    }
    bare_state();
    game.rocket_x = 19;
    game.rocket_y = 300;
    game.rocket_dir = -1;
    draw_rocket();
    EXPECT_EQ(game.rocket_x, -500);  // -1: parked after the move
}

TEST(Rocket, FrozenWhileTheSoldierIsDead) {
    GameDir dir("9\r\n");
    firing_range(dir);
    game.rocket_x = 300;
    game.rocket_y = 300;
    game.rocket_dir = 1;
    game.health = -1;
    tick();  // still drawn alive in this frame; the health rules come after
    EXPECT_TRUE(game.soldier_dead);
    EXPECT_EQ(game.rocket_x, 320);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(has_event(tick_events(), "raketa"));
    EXPECT_EQ(game.rocket_x, 320);
}

TEST(Rocket, ExplosionSoundsOnceExceptOnLevel2) {
    GameDir dir("9\r\n");
    start_game(dir);
    for (int level : {1, 2}) {
        start_level_directly(level);
        game.explosion_frame = 1;
        game.explosion_x = 100;
        game.explosion_y = 100;
        int sounds = 0, pictures = 0;
        plat::journal().enabled = true;
        for (int f = 0; f < 14; ++f) {
            plat::journal().events.clear();
            draw_explosion();
            sounds += has_event(plat::journal().events, "[\"wave\",\"DXWaveList1\",8,\"play\"]");
            pictures += has_event(plat::journal().events, "rpg_v");
        }
        plat::journal().enabled = false;
        EXPECT_EQ(sounds, level == 2 ? 0 : 1);
        EXPECT_EQ(pictures, 12);
    }
}

TEST(Hud, ReloadBarAndCount) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(1);
    plat::journal().enabled = true;
    plat::journal().events.clear();
    draw_ammo_hud();
    plat::journal().enabled = false;
    EXPECT_TRUE(has_event(plat::journal().events, "brok_naboj"));
    EXPECT_TRUE(has_event(plat::journal().events, "\"4\""));
    EXPECT_TRUE(has_event(plat::journal().events, "[\"rect\",740,700,745,708"));
    for (int i = 0; i < 40; ++i) draw_ammo_hud();
    EXPECT_EQ(game.fire_delay, 33);  // counted up to 33
}

TEST(Pickups, WhatEachLevelGives) {
    // The soldier is put where the first pickup of each level is collected;
    // ammunition starts at 4, 10, 50, 100, 3 and health at 150.
    struct Case {
        int level;
        int health, shotgun, rifle, smg, mg, rpg;
    } cases[] = {
        {1, 150, 10, 20, 70, 100, 3},
        {3, 150, 10, 20, 70, 100, 3},
        {4, 160, 10, 20, 80, 100, 3},
        {5, 250, 10, 20, 80, 100, 3},
        {6, 180, 10, 20, 80, 100, 3},
    };
    GameDir dir("9\r\n");
    start_game(dir);
    for (const Case& c : cases) {
        start_level_directly(c.level);
        game.health = 150;
        game.ammo_rpg = 2;
        actor& p = game.ammo_pickups[0];
        game.section = p.section;
        game.soldier_x = c.level >= 4 ? p.x + 50 : p.x;
        game.soldier_y = c.level == 5 ? p.y + 20 : p.y;
        update_ammo_pickups();
        EXPECT_TRUE(p.done) << c.level;
        EXPECT_EQ(game.health, c.health) << c.level;
        EXPECT_EQ(game.ammo_shotgun, c.shotgun) << c.level;
        EXPECT_EQ(game.ammo_rifle, c.rifle) << c.level;
        EXPECT_EQ(game.ammo_smg, c.smg) << c.level;
        EXPECT_EQ(game.ammo_mg, c.mg) << c.level;
        EXPECT_EQ(game.ammo_rpg, c.rpg) << c.level;
        // Taken: it neither gives again nor shows.
        game.ammo_shotgun = 0;
        plat::journal().enabled = true;
        plat::journal().events.clear();
        update_ammo_pickups();
        plat::journal().enabled = false;
        EXPECT_EQ(game.ammo_shotgun, 0);
    }
}

TEST(Pickups, BoxesAndSections) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(1);
    // Record 0 lies at (248, 475) in section 1: strict box, x +-30, y -30..+60.
    struct Case {
        int sx, sy, section;
        bool taken;
    } cases[] = {
        {248, 475, 1, true}, {218, 475, 1, false}, {219, 475, 1, true}, {277, 475, 1, true},
        {278, 475, 1, false}, {248, 505, 1, false}, {248, 504, 1, true}, {248, 416, 1, true},
        {248, 415, 1, false}, {248, 475, 2, false},
    };
    for (const Case& c : cases) {
        start_level_directly(1);
        game.section = c.section;
        game.soldier_x = c.sx;
        game.soldier_y = c.sy;
        plat::journal().enabled = true;
        plat::journal().events.clear();
        update_ammo_pickups();
        plat::journal().enabled = false;
        EXPECT_EQ(game.ammo_pickups[0].done, c.taken) << c.sx << "," << c.sy << " s" << c.section;
        if (c.section == 2) {
            EXPECT_FALSE(has_event(plat::journal().events, "[\"pic\",\"zbrane\",\"symbol_naboje\",248,475"));
        }
    }
    // On levels 4 and 6 a column at any height; on level 5 any x once it has
    // come down to 60 px above his centre.
    start_level_directly(4);
    game.soldier_x = 211;
    game.soldier_y = -500;
    update_ammo_pickups();
    EXPECT_TRUE(game.ammo_pickups[0].done);
    start_level_directly(5);
    game.soldier_x = 5;
    game.soldier_y = 69;  // the first pickup lies at world y 10
    update_ammo_pickups();
    EXPECT_TRUE(game.ammo_pickups[0].done);
    start_level_directly(5);
    game.soldier_y = 70;
    update_ammo_pickups();
    EXPECT_FALSE(game.ammo_pickups[0].done);
}

TEST(Pickups, WeaponRule) {
    struct Case {
        int level, owned_before, weapon_before;
        int owned, weapon, health;
    } cases[] = {
        {1, 1, 1, 2, 2, 150},  // health +50, the next weapon selected
        {1, 4, 2, 5, 5, 150},
        {1, 5, 3, 5, 3, 150},  // all owned: health and sound only
        {3, 3, 1, 4, 4, 120},
        {4, 4, 4, 5, 5, 100},  // the rocket launcher, no health
        {4, 2, 1, 5, 5, 100},
    };
    GameDir dir("9\r\n");
    start_game(dir);
    for (const Case& c : cases) {
        start_level_directly(c.level);
        game.health = 100;
        game.weapons_owned = c.owned_before;
        game.weapon = c.weapon_before;
        actor& p = game.weapon_pickups[0];
        game.section = p.section;
        game.soldier_x = c.level == 4 ? p.x : p.x + 59;
        game.soldier_y = p.y - 59;
        update_weapon_pickups();
        EXPECT_TRUE(p.done) << c.level;
        EXPECT_EQ(game.weapons_owned, c.owned) << c.level;
        EXPECT_EQ(game.weapon, c.weapon) << c.level;
        EXPECT_EQ(game.health, c.health) << c.level;
    }
}

TEST(Pickups, Level2DropsFallFromTheHelicopterAgainAndAgain) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(2);
    game.soldier_x = 100;
    game.soldier_y = 300;
    game.helicopter[0].x = 300;
    game.helicopter[0].y = 50;
    actor& p = game.ammo_pickups[0];
    for (int i = 0; i < 300; ++i) update_ammo_pickups();
    EXPECT_EQ(p.aux, -200 + 0);  // held: nothing counts until the runners are reached
    game.level2_active = true;
    for (int i = 0; i < 200; ++i) update_ammo_pickups();
    EXPECT_EQ(p.aux, 0);
    update_ammo_pickups();  // 1: placed under the helicopter and falling
    EXPECT_EQ(p.x, 550);
    EXPECT_EQ(p.y, 154);
    for (int i = 0; i < 200; ++i) update_ammo_pickups();
    EXPECT_EQ(p.aux, 100);
    EXPECT_EQ(p.y, 670);  // on the ground line
    // Collected (health +20 too), then back 800 counted frames later.
    game.soldier_x = 550;
    game.soldier_y = 650;
    const int smg = game.ammo_smg;
    game.health = 100;
    update_ammo_pickups();
    EXPECT_EQ(game.ammo_smg, std::min(80, smg + 40));
    EXPECT_EQ(game.health, 120);
    EXPECT_EQ(p.aux, -800);
    EXPECT_EQ(p.y, -100);
    game.world_x = -4500;  // the end in view: the timer stands
    update_ammo_pickups();
    EXPECT_EQ(p.aux, -800);
}
