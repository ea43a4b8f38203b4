// The creature rules every kind shares, and what each kind does of its own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "levels/levels.h"
#include "platform/journal.h"
#include "shell/runner.h"
#include "support.h"

using namespace testing_support;

namespace {

struct Kind {
    const char* name;
    int level;
    actor* record;
    bool deferred;
    std::function<void()> run;
    std::function<void()> wake;  // what lets the routine act on the record
};

// Every kind, each on the first record of its routine, well away from the
// soldier. The routine is called as the frame loop calls it.
std::vector<Kind> kinds() {
    return {
        {"thrower", 1, &game.creatures[0], false, update_throwers, [] { game.section = 1; }},
        {"crawler", 1, &game.crawlers[0], false, update_crawlers, [] { game.section = 1; }},
        {"wasp", 1, &game.flyers[0], false, update_wasps, [] { game.section = 6; }},
        {"runner", 2, &game.creatures[0], true, update_runners, [] { game.world_x = -700; }},
        {"bat", 3, &game.flyers[0], false, update_bats, [] {}},
        {"rusher", 3, &game.creatures[0], true, update_rushers, [] { game.rush_frames = 100; }},
        {"biter", 4, &game.creatures[0], true, update_biters, [] { game.creatures_held = false; }},
        {"devil", 5, &game.creatures[0], true, update_devils_right, [] {}},
        {"wolf", 6, &game.creatures[0], true, update_wolves_right, [] {}},
    };
}

// The kind's record placed at (400, 300) (a wolf on its ground line at 580),
// alive, no splash; the soldier far off below the right edge, where no kind
// reaches him.
void place(const Kind& k) {
    start_level_directly(k.level);
    k.wake();
    actor& a = *k.record;
    a.x = 400;
    a.y = std::string(k.name) == "wolf" ? 580 : 300;
    a.hit_frame = 100;
    a.damage = 0;
    a.hit_points = 50;
    a.dy = 0;
    a.dx = k.level == 2 ? 5 : a.dx;
    game.soldier_x = 2000;
    game.soldier_y = 2000;
    game.weapon = 4;
    game.shot_damage = 8;
    for (shot& s : game.shots) s = shot{};
}

// A bullet in the middle of the record's hit box.
void bullet_at(const actor& a, int i = 0) {
    game.shots[i] = shot{double(a.x + 40), double(a.y + 70), 0, 0, true, 1, 0};
}

}  // namespace

TEST(Creatures, CountedHitsCooldownAndWhenTheDamageComes) {
    GameDir dir("9\r\n");
    start_game(dir);
    // The hit frame advances before the shot test, so a record at 9 is still
    // in its cooldown (10) and one at 10 is past it (11).
    struct Case {
        int hit_frame;
        bool counted;
    } cases[] = {{100, true}, {9, false}, {10, true}};
    for (const Kind& k : kinds()) {
        for (const Case& c : cases) {
            place(k);
            actor& a = *k.record;
            a.hit_frame = c.hit_frame;
            bullet_at(a);
            k.run();
            EXPECT_FALSE(game.shots[0].active) << k.name << ": the bullet is used up either way";
            EXPECT_EQ(a.hit_frame == 0, c.counted) << k.name << " " << c.hit_frame;
            if (!c.counted) {
                EXPECT_EQ(a.damage, 0) << k.name;
                continue;
            }
            if (!k.deferred) {
                EXPECT_EQ(a.damage, 8) << k.name << ": immediate damage";
                continue;
            }
            // Deferred: five frames later, with the weapon selected then.
            game.shot_damage = 30;
            for (int f = 1; f <= 4; ++f) {
                k.run();
                EXPECT_EQ(a.damage, 0) << k.name << " frame " << f;
            }
            k.run();
            EXPECT_EQ(a.damage, 30) << k.name << ": damage at the fifth frame";
        }
    }
}

TEST(Creatures, RecoilOfTheImmediateKinds) {
    GameDir dir("9\r\n");
    start_game(dir);
    for (const Kind& k : kinds()) {
        if (k.deferred) continue;
        place(k);
        bullet_at(*k.record);
        k.run();
        EXPECT_EQ(k.record->dy, 40) << k.name;
        k.run();
        // The throwers shrink it by 4, the others by 5.
        EXPECT_EQ(k.record->dy, std::string(k.name) == "thrower" ? 36 : 35) << k.name;
    }
}

TEST(Creatures, HurtNeverCutsIntoARunningSplash) {
    GameDir dir("9\r\n");
    start_game(dir);
    for (auto [hurt_before, hurt_after] : {std::pair{5, 5}, {12, 12}, {13, 0}, {100, 0}}) {
        start_level_directly(1);
        game.section = 1;
        actor& c = game.crawlers[0];
        c.x = 400;
        c.y = 600;
        game.soldier_x = 410;
        game.soldier_y = 600;
        game.hurt_frame = hurt_before;
        update_crawlers();
        EXPECT_EQ(game.health, 150) << hurt_before;
        EXPECT_EQ(game.hurt_frame, hurt_after) << hurt_before;
        EXPECT_EQ(c.damage, 100);  // it bursts on him: once, not every frame
        EXPECT_EQ(game.soldier_x, 390);
        update_crawlers();
        EXPECT_EQ(game.health, 150);
    }
}

TEST(Creatures, AfterDeath) {
    GameDir dir("9\r\n");
    start_game(dir);
    // Throwers and crawlers leave a corpse for 100 frames, then nothing.
    for (const Kind& k : kinds()) {
        if (std::string(k.name) != "thrower" && std::string(k.name) != "crawler") continue;
        place(k);
        k.record->damage = 50;
        int corpses = 0;
        plat::journal().enabled = true;
        for (int f = 0; f < 150; ++f) {
            plat::journal().events.clear();
            k.run();
            corpses += has_event(plat::journal().events, "mrtv");
        }
        plat::journal().enabled = false;
        EXPECT_EQ(corpses, 100) << k.name;
        EXPECT_EQ(k.record->aux, 100) << k.name;
    }
    // The others come back with fresh values.
    struct Back {
        const char* name;
        int hit_points;
        int x;  // -1: random
        int y;
    } backs[] = {
        {"wasp", 10, 380, 50}, {"runner", 2, -60, 300}, {"bat", 1, -1, -250}, {"rusher", 2, -600, 580},
        {"biter", 6, -1, 500}, {"devil", 3, -1, -100},  {"wolf", 6, 1600, 500},
    };
    for (const Back& b : backs) {
        for (const Kind& k : kinds()) {
            if (std::string(k.name) != b.name) continue;
            place(k);
            actor& a = *k.record;
            a.damage = 50;
            int frames = 0;
            while (a.damage != 0 && frames < 200) {
                k.run();
                ++frames;
            }
            ASSERT_EQ(a.damage, 0) << b.name << " never came back";
            EXPECT_EQ(a.hit_points, b.hit_points) << b.name;
            if (b.x != -1) {
                EXPECT_EQ(a.x, b.x) << b.name;
            }
            EXPECT_EQ(a.y, b.y) << b.name;
        }
    }
}

TEST(Creatures, ThrowerThrowsOneCoconutAtATimeAndItsTouchKills) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(1);
    game.soldier_x = 100;
    game.soldier_y = 700;
    auto frame = [] {
        update_throwers();
        update_coconuts();
    };
    frame();  // the first frame parks every coconut and restarts every thrower
    EXPECT_EQ(game.creatures[0].phase, 1);
    int thrown_at = 0, parked_at = 0, again_at = 0;
    for (int f = 1; f <= 200 && !again_at; ++f) {
        const bool was_flying = !game.objects[0].done;
        frame();
        const bool flying = !game.objects[0].done;
        if (!was_flying && flying) (thrown_at ? again_at : thrown_at) = f;
        if (was_flying && !flying) {
            parked_at = f;
            EXPECT_EQ(game.creatures[0].phase, 1);  // its thrower winds up again
        }
    }
    EXPECT_EQ(thrown_at, 37);              // at phase 37
    EXPECT_EQ(parked_at - thrown_at, 59);  // from x 840, 14 px a frame: x 0 in its 60th frame
    EXPECT_EQ(again_at - parked_at, 37);  // phase 1 .. 37 again
    // A coconut that meets him: -40, knocked 40 px up, parked at once.
    game.objects[0] = actor{};
    game.objects[0].x = 114;
    game.objects[0].y = 697;
    game.health = 200;
    update_coconuts();
    EXPECT_EQ(game.health, 160);
    EXPECT_EQ(game.soldier_y, 660);
    EXPECT_TRUE(game.objects[0].done);
    EXPECT_EQ(game.creatures[0].phase, 1);
    // Touching a living thrower kills whatever the health.
    game.health = 200;
    game.soldier_x = game.creatures[0].x + 10;
    game.soldier_y = game.creatures[0].y + 50;
    update_throwers();
    EXPECT_TRUE(game.soldier_dead);
    EXPECT_EQ(game.health, 200);
}

TEST(Creatures, FlyersHomeIn) {
    GameDir dir("9\r\n");
    start_game(dir);
    // A wasp moves its speed towards him in x and in y; a bat only in x and
    // always sinks.
    start_level_directly(1);
    game.section = 6;
    actor& w = game.flyers[0];  // speed 2
    w.x = 500;
    w.y = 100;
    game.soldier_x = 100;
    game.soldier_y = 600;
    update_wasps();
    EXPECT_EQ(w.x, 498);
    EXPECT_EQ(w.y, 102);
    game.soldier_x = 900;
    game.soldier_y = 0;
    update_wasps();
    EXPECT_EQ(w.x, 500);
    EXPECT_EQ(w.y, 100);
    start_level_directly(3);
    actor& b = game.flyers[1];  // speed 5
    b.x = 500;
    b.y = 100;
    game.soldier_x = 100;
    game.soldier_y = 2000;
    update_bats();
    EXPECT_EQ(b.x, 495);
    EXPECT_EQ(b.y, 105);
    // A bat that sinks past the bottom comes back above the screen.
    b.y = 799;
    update_bats();
    EXPECT_EQ(b.y, -250);
    EXPECT_EQ(b.hit_points, 1);
    // Its sting: -20 and it dies; the soldier is not pushed.
    b.x = 300;
    b.y = 300;
    game.soldier_x = 300;
    game.soldier_y = 305;
    game.health = 200;
    update_bats();
    EXPECT_EQ(game.health, 180);
    EXPECT_EQ(game.soldier_x, 300);
}

TEST(Creatures, RunnersWaitForTheScrollThenLoop) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(2);
    const int x0 = game.creatures[0].x;
    for (int i = 0; i < 500; ++i) update_runners();
    EXPECT_FALSE(game.level2_active);
    EXPECT_EQ(game.creatures[0].x, x0);
    game.world_x = -601;
    update_runners();
    EXPECT_TRUE(game.level2_active);
    actor& r = game.creatures[0];
    // Ground lane: dx to the left, plus the scroll.
    r.x = 500;
    r.y = 630;
    r.dx = 6;
    game.scroll_step = -8;
    update_runners();
    EXPECT_EQ(r.x, 486);
    // Top lane: twice dx, whatever the scroll.
    r.y = 20;
    r.dx = -6;
    update_runners();
    EXPECT_EQ(r.x, 498);
    // Off the left edge into the top lane, off the right back onto the ground.
    r.x = -45;
    r.y = 630;
    r.dx = 6;
    game.scroll_step = 0;
    update_runners();
    EXPECT_EQ(r.x, -40);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.dx, -6);
    r.x = 1010;
    update_runners();
    EXPECT_EQ(r.x, 1010);
    EXPECT_EQ(r.y, 630);
    EXPECT_EQ(r.dx, 6);
    // Near the end they run off for good.
    game.world_x = -4600;
    r.x = 1010;
    r.y = 20;
    r.dx = -6;
    update_runners();
    EXPECT_EQ(r.x, 1022);
    for (int i = 0; i < 200; ++i) update_runners();
    EXPECT_EQ(r.x, 2000);
}

TEST(Creatures, RushersComeAfter99FramesAndCollapseAtHisFeet) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(3);
    game.section = 5;
    game.soldier_x = 300;
    game.soldier_y = 628;
    for (int i = 0; i < 98; ++i) update_rushers();
    EXPECT_EQ(game.creatures[0].x, -200);  // still waiting
    update_rushers();
    EXPECT_TRUE(game.rush_sound_played);
    EXPECT_EQ(game.creatures[0].x, -200 + game.creatures[0].dx);
    actor& r = game.creatures[0];
    r.x = 225;
    r.dx = 6;
    update_rushers();  // 231 > 300 - 70: it collapses
    EXPECT_EQ(r.damage, 100);
    EXPECT_EQ(r.hit_frame, 1);  // 0, then the splash step
}

TEST(SetPieces, HelicopterBringsTheDoorDown) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(2);
    game.world_x = -5041;
    game.soldier_x = 500;
    actor& h = game.helicopter[0];
    std::map<int, int> picture_changes;  // damage at which the door picture changed
    std::set<int> booms;
    std::string door = "dvere1";
    int first_shot = 0, frames = 0;
    plat::journal().enabled = true;
    while (h.damage < 296 && frames < 2000) {
        plat::journal().events.clear();
        const int before = h.damage;
        update_helicopter();
        ++frames;
        if (before == 0 && h.damage == 1) first_shot = frames;
        const auto& ev = plat::journal().events;
        std::string now = has_event(ev, "dvere1") ? "dvere1" : has_event(ev, "dvere2") ? "dvere2"
                          : has_event(ev, "dvere3") ? "dvere3" : "";
        if (now != door) {
            picture_changes[h.damage] = 1;
            door = now;
        }
        if (has_event(ev, "[\"wave\",\"DXWaveList1\",8,\"play\"]")) booms.insert(h.damage);
    }
    plat::journal().enabled = false;
    EXPECT_EQ(h.damage, 296);
    EXPECT_EQ((std::vector<int>{100, 200, 290}), [&] {
        std::vector<int> v;
        for (auto& [d, _] : picture_changes) v.push_back(d);
        return v;
    }());
    EXPECT_EQ(booms, (std::set<int>{101, 201, 290}));
    // Two shots in every four frames: shot 296 comes 589 frames after the first.
    EXPECT_EQ(frames - first_shot, 589);
    // Leaving: up and away, it fires no more.
    for (int i = 0; i < 100; ++i) update_helicopter();
    EXPECT_EQ(h.damage, 296);
    EXPECT_LT(h.y, 300);
}

TEST(SetPieces, WarningZoneDuringTheAttack) {
    GameDir dir("9\r\n");
    start_game(dir);
    for (auto [x, loss] : {std::pair{600, 0}, {601, 2}}) {
        start_level_directly(2);
        game.world_x = -5041;
        game.helicopter[0].damage = 50;
        game.soldier_x = x;
        game.health = 200;
        update_helicopter();
        EXPECT_EQ(game.health, 200 - loss) << x;
    }
}

TEST(SetPieces, Level2EndsOnlyOnceTheDoorIsGone) {
    GameDir dir("9\r\n");
    start_game(dir);
    for (auto [damage, ends] : {std::pair{289, false}, {290, true}}) {
        start_level_directly(2);
        game.helicopter[0].damage = damage;
        game.world_x = -5000;  // hovering: the count stands
        game.soldier_x = 960;
        tick();
        EXPECT_EQ(game.level == 3, ends) << damage;
    }
}

TEST(SetPieces, CaveDoors) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(3);
    actor& d = game.door[0];
    // Section 2: it rises only while he waits left of x 400.
    for (auto [x, rises] : {std::pair{400, false}, {399, true}}) {
        game.section = 2;
        d = actor{};
        d.x = -65;
        d.y = 200;
        d.dy = 3;
        game.soldier_x = x;
        update_door();
        EXPECT_EQ(d.y == 199, rises) << x;
    }
    // It holds the left edge until it is up at -10.
    for (auto [y, pushed] : {std::pair{-9, true}, {-10, false}}) {
        d.y = y;
        d.dy = 1;  // no rise in this frame
        game.soldier_x = 40;
        game.health = 200;
        game.hurt_frame = 100;
        update_door();
        EXPECT_EQ(game.soldier_x == 70, pushed) << y;
        EXPECT_EQ(game.health == 190, pushed) << y;
    }
    // Section 4: it rises by itself, one pixel every third frame, up to -100.
    game.section = 4;
    d.x = 940;
    d.y = 200;
    d.dy = 3;
    game.soldier_x = 500;
    game.door_sound_on = false;
    update_door();
    EXPECT_EQ(d.y, 199);
    EXPECT_TRUE(game.door_sound_on);
    for (int i = 0; i < 3; ++i) update_door();
    EXPECT_EQ(d.y, 198);
    for (int i = 0; i < 2000; ++i) update_door();
    EXPECT_EQ(d.y, -100);
}

TEST(SetPieces, GrateTakesTwentyHits) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(3);
    game.section = 5;
    game.soldier_x = 500;
    for (int hit = 1; hit <= 20; ++hit) {
        // At rest it asks the hit test at (890, 565).
        game.bars_y = 425;
        game.shots[0] = shot{900, 600, 0, 0, true, 1, 0};
        update_bars();
        EXPECT_EQ(game.bars_hits, hit);
        EXPECT_EQ(game.bars_y, 409);  // lifted 20, sinking 4 a frame
    }
    // Gone: neither drawn nor in the way; the level can be left.
    game.shots[0] = shot{900, 600, 0, 0, true, 1, 0};
    update_bars();
    EXPECT_TRUE(game.shots[0].active);
    start_level_directly(3);
    game.section = 5;
    game.bars_hits = 19;
    game.soldier_x = 945;  // right of the grate: pushed back
    game.health = 200;
    update_bars();
    EXPECT_EQ(game.soldier_x, 885);
    EXPECT_EQ(game.health, 195);
}

TEST(Creatures, BitersWaitThenChaseAndJump) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(4);
    const int x0 = game.creatures[0].x;
    for (int i = 0; i < 50; ++i) update_biters();
    EXPECT_EQ(game.creatures[0].x, x0);  // held while the world has not scrolled
    game.creatures_held = false;
    actor& b = game.creatures[0];
    b.x = 300;
    b.y = 510;
    b.dx = 6;
    b.dy = 30;
    game.soldier_x = 420;
    game.soldier_y = 560;  // its y is above his minus 30, so it reaches him
    game.health = 200;
    game.hurt_frame = 100;
    update_biters();
    EXPECT_EQ(b.x, 306);           // towards him
    EXPECT_EQ(game.health, 197);   // within 160 px behind his centre: a bite
    EXPECT_EQ(b.y, 480);           // and a jump of dy
    update_biters();
    EXPECT_EQ(b.y, 485);           // sinking back 5 a frame
    // Level with him or below: no bite.
    b.y = 540;
    game.health = 200;
    update_biters();
    EXPECT_EQ(game.health, 200);
}

TEST(Creatures, DevilsThrowFireballsThatKnockHimBack) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(5);
    game.soldier_x = 560;
    game.soldier_y = 400;
    // The first frame parks every fireball; no devil throws in it.
    update_devils_right();
    update_devils_left();
    update_fireballs_right();
    update_fireballs_left();
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(game.objects[i].done) << i;
    // A throw waits for a 1-in-100 draw; over many frames every devil throws,
    // and only while its own fireball is parked.
    int throws = 0;
    for (int f = 0; f < 400; ++f) {
        const bool parked = game.objects[0].done;
        game.soldier_x = 560;
        game.soldier_y = 400;
        game.health = 200;
        update_devils_right();
        update_devils_left();
        if (parked && !game.objects[0].done) {
            ++throws;
            EXPECT_EQ(game.creatures[0].aux, 20);  // the firing picture
            EXPECT_EQ(game.objects[0].x, game.creatures[0].x + 10);
            EXPECT_EQ(game.objects[0].y, game.creatures[0].y + 25);
        }
        EXPECT_FALSE(!parked && game.objects[0].done && game.creatures[0].aux == 20);
        update_fireballs_right();
        update_fireballs_left();
    }
    EXPECT_GT(throws, 0);
    // The slope: a devil 81 px above him throws downwards, within 80 level.
    for (auto [above, dy] : {std::pair{81, 10}, {80, 0}, {-81, -10}}) {
        actor& d = game.creatures[0];
        actor& ball = game.objects[0];
        ball = actor{};
        ball.done = true;
        d.damage = 0;
        d.hit_points = 7;
        d.dy = 0;
        d.aux = 0;
        game.soldier_y = 400;
        d.y = game.soldier_y - above;
        int f = 0;
        while (ball.done && f++ < 5000) {
            d.y = game.soldier_y - above;
            update_devils_right();
        }
        EXPECT_EQ(ball.dy, dy) << above;
    }
    // A strike: 30 px the way it flies and 40 up, -10; spent and parked.
    actor& ball = game.objects[0];
    ball = actor{};
    game.soldier_x = 500;
    game.soldier_y = 400;
    ball.x = 520;
    ball.y = 400;
    game.health = 200;
    update_fireballs_right();
    EXPECT_EQ(game.soldier_x, 470);
    EXPECT_EQ(game.soldier_y, 360);
    EXPECT_EQ(game.health, 190);
    EXPECT_TRUE(ball.done);
    actor& left = game.objects[3];
    left = actor{};
    left.x = 480;
    left.y = 360;
    update_fireballs_left();
    EXPECT_EQ(game.soldier_x, 500);
}

TEST(Creatures, WolvesRunWithTheScrollAndBiteFromBehind) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(6);
    actor& w = game.creatures[0];
    w.x = 800;
    w.y = 580;
    w.dx = 6;
    w.phase = 1;
    game.scroll_step = -7;
    game.soldier_x = 500;
    game.soldier_y = 631;
    update_wolves_right();
    EXPECT_EQ(w.x, 787);  // towards him, plus the scroll
    // Past him it runs back at twice its speed.
    w.x = 400;
    game.scroll_step = 0;
    update_wolves_right();
    EXPECT_EQ(w.x, 412);
    // The bite: up to 160 px behind his centre, and only while its y is above
    // his minus 30 (a hop lifts it).
    struct Case {
        int x, y;
        bool bites;
    } cases[] = {{341, 590, true}, {340, 590, false}, {450, 600, true}, {450, 601, false}};
    for (const Case& c : cases) {
        w = actor{};
        w.x = c.x;
        w.y = c.y;
        w.phase = 7;  // no hop
        w.hit_points = 7;
        w.hit_frame = 50;
        game.soldier_x = 500;
        game.soldier_y = 631;
        game.health = 200;
        // Its moves and its own rules run first; bring it back to the case.
        game.scroll_step = 0;
        w.dx = 0;
        update_wolves_right();
        EXPECT_EQ(game.health == 198, c.bites) << c.x << "," << c.y;
    }
}

TEST(SetPieces, CratesLeverElevatorAndTheWayOut) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(4);
    // Over a crate's 100-px span he stands on it, whatever his height.
    game.world_x = -1000;
    for (auto [x, on] : {std::pair{20, false}, {21, true}, {120, true}, {121, false}}) {
        game.soldier_x = x;
        game.soldier_y = 300;
        update_crates();  // crate 1 lies at world x 1020
        EXPECT_EQ(game.soldier_y == 495, on) << x;
    }
    // The lever: only at the far end, and its sound once.
    game.world_x = -5000;
    game.soldier_x = 800;
    update_lever();
    EXPECT_FALSE(game.lever_on);
    game.world_x = -5001;
    game.soldier_x = 750;
    update_lever();
    EXPECT_FALSE(game.lever_on);
    game.soldier_x = 751;
    update_lever();
    EXPECT_TRUE(game.lever_on);
    // The elevator comes down 1 px a frame from -180 to 445: 625 frames.
    // Stepping under it before then does nothing.
    game.soldier_x = 900;
    int frames = 0;
    while (!game.elevator_down && frames < 1000) {
        game.soldier_y = 300;
        update_elevator();
        ++frames;
        if (!game.elevator_down) {
            EXPECT_FALSE(game.riding_elevator);
        }
    }
    EXPECT_EQ(frames, 625);
    // Boarding carries him at once; up he goes, never left of the elevator.
    EXPECT_TRUE(game.riding_elevator);
    EXPECT_EQ(game.elevator_y, 444);
    EXPECT_EQ(game.soldier_y, 445 + 85);
    game.soldier_x = 800;
    update_elevator();
    EXPECT_EQ(game.soldier_x, 845);
    EXPECT_EQ(game.soldier_y, 444 + 85);
    // The level ends once he is carried above the screen.
    start_level_directly(4);
    game.riding_elevator = true;
    game.elevator_down = true;
    game.elevator_y = -86;  // carried to y -1 in this frame
    game.soldier_x = 900;
    tick();
    EXPECT_EQ(game.level, 5);
}

TEST(SetPieces, RescueAndTheWin) {
    GameDir dir("1\r\n");
    start_game(dir);
    call_loader(6);  // entering level 6 writes the progress file
    game.loading_frames = 0;
    game.in_menu = false;
    game.title_screen = false;
    EXPECT_EQ(dir.read_progress(), "6\r\n");
    actor& h = game.helicopter[0];
    game.soldier_x = 500;
    game.soldier_y = 631;
    // Before the switch nothing comes.
    for (int i = 0; i < 50; ++i) update_rescue();
    EXPECT_EQ(h.y, -300);
    EXPECT_FALSE(game.switch_on);
    game.world_x = -5001;
    game.soldier_x = 751;
    // The glow: 10 frames of every 21; it beeps until the helicopter is heard.
    int glows = 0, beeps = 0;
    plat::journal().enabled = true;
    for (int i = 0; i < 42; ++i) {
        plat::journal().events.clear();
        update_rescue();
        glows += has_event(plat::journal().events, "zareni");
        beeps += has_event(plat::journal().events, "[\"wave\",\"dily\",3,\"play\"]");
    }
    plat::journal().enabled = false;
    EXPECT_TRUE(game.switch_on);
    EXPECT_EQ(glows, 20);
    EXPECT_EQ(beeps, 2);
    // It comes down to y 200, keeping its x + 150 over him, and lowers the
    // rope; he is under the seat, but rescued only once it is fully down.
    int frames = 0;
    while (game.rope_length < 250 && frames++ < 2000) {
        EXPECT_FALSE(game.game_won) << game.rope_length;
        update_rescue();
    }
    EXPECT_EQ(h.y, 200);
    EXPECT_TRUE(game.heli_heard);
    EXPECT_TRUE(game.game_won);
    // Carried up with the seat, unhurt; the music; then the menu.
    game.health = 50;
    update_rescue();
    EXPECT_EQ(game.soldier_x, game.seat_x);
    EXPECT_EQ(game.health, 200);
    frames = 0;
    while (!game.in_menu && frames++ < 3000) tick();
    EXPECT_TRUE(game.in_menu);
    EXPECT_EQ(dir.read_progress(), "6\r\n");
}
