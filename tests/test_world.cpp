// Sections of levels 1 and 3, scrolling, the level-5 ride and the level-6
// near foreground.
#include <gtest/gtest.h>

#include "levels/levels.h"
#include "platform/journal.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "support.h"

using namespace testing_support;

// Each row is one independent call of switch_section_1(): section and position are put straight
// into the shared game state, so no walking or falling is simulated and the order of the rows does
// not matter. Level 1 itself is started only once.
TEST(Sections, Level1RowsInOrder) {
    // The rows come in pairs that pin strict limits. In section 1 at y 59, x 1001 switches and x
    // 1000 does not; in section 2 at x 1001, y 251 and 319 lead to section 3 while 250 and 320
    // stay. Changing a comparison to include its limit would break one of each pair.
    struct Case {
        int section, x, y;
        int to, new_x, new_y;  // to 0: no switch
    } cases[] = {
        {1, 1001, 59, 2, 80, 30},    {1, 1000, 59, 0, 0, 0},     {1, 1001, 60, 0, 0, 0},
        {2, 49, 59, 1, 900, 30},     {2, 1001, 251, 3, 80, 220}, {2, 1001, 250, 0, 0, 0},
        {2, 1001, 319, 3, 80, 220},  {2, 1001, 320, 0, 0, 0},    {2, 1001, 10, 3, 80, 30},
        {3, 49, 300, 2, 900, 220},   {3, 49, 10, 2, 900, 30},    {3, 49, 551, 2, 900, 650},
        {2, 49, 551, 1, 900, 650},   {2, 1001, 551, 3, 80, 650}, {1, 1001, 551, 2, 80, 650},
        {1, 1001, 701, 2, 80, 650},  // row 10 before row 11
        {1, 500, 701, 4, 150, 30},   {1, 500, 700, 0, 0, 0},     {4, 1001, 551, 5, 80, 680},
        {5, 49, 551, 4, 900, 650},   {5, 1001, 100, 6, 60, 100}, {5, 1001, 250, 0, 0, 0},
        {6, 49, 249, 5, 950, 100},   {6, 49, 601, 5, 950, 600},  {6, 49, 600, 0, 0, 0},
        {5, 1001, 601, 6, 60, 600},  {5, 500, 701, 7, 800, 60},  {5, 49, 701, 4, 900, 650},
        {5, 1001, 701, 6, 60, 600},  {7, 5, 700, 0, 0, 0},       {4, 5, 700, 0, 0, 0},
    };
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    for (const Case& c : cases) {
        game.section = c.section;
        game.soldier_x = c.x;
        game.soldier_y = c.y;
        // These two lines are set again for every row, because a switch clears the shot. A row
        // that must not switch then proves that the shot survives, and one that must switch proves
        // it was cleared in this call rather than an earlier one.
        game.fire_interval = 8;
        game.shots[3].active = true;
        switch_section_1();
        const int want = c.to ? c.to : c.section;
        EXPECT_EQ(game.section, want) << c.section << " " << c.x << "," << c.y;
        if (c.to) {
            EXPECT_EQ(game.soldier_x, c.new_x) << c.section << " " << c.x << "," << c.y;
            EXPECT_EQ(game.soldier_y, c.new_y) << c.section << " " << c.x << "," << c.y;
            EXPECT_FALSE(game.shots[3].active);  // shots cleared
            // One less than the fire_interval of 8 set above.
            EXPECT_EQ(game.shot_timer, 7);
            EXPECT_EQ(game.rocket_x, 2000);
        } else {
            EXPECT_TRUE(game.shots[3].active);
        }
    }
}

// Section 4 can be entered from 1 or from 5, and wave 3 is expected to play only in the second
// case, so the section being left matters as well as the one entered.
TEST(Sections, Level1WaterSoundOnlyFromSectionFiveAndIntoSix) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    // The journal is emptied before the switch and enabled only around it, so the returned events
    // belong to that one call. They are returned by value, so the next call's clear() does not
    // touch a list already held in ev.
    auto run_switch = [](int section, int x, int y) {
        game.section = section;
        game.soldier_x = x;
        game.soldier_y = y;
        plat::journal().enabled = true;
        plat::journal().events.clear();
        switch_section_1();
        plat::journal().enabled = false;
        return plat::journal().events;
    };
    auto ev = run_switch(1, 500, 701);  // fall into 4: silent
    EXPECT_TRUE(has_event(ev, "[\"wave\",\"dily\",3,\"stop\"]"));
    EXPECT_FALSE(has_event(ev, "[\"wave\",\"dily\",3,\"play\"]"));
    ev = run_switch(5, 49, 551);  // back into 4 from 5: plays
    EXPECT_TRUE(has_event(ev, "[\"wave\",\"dily\",3,\"play\"]"));
    ev = run_switch(5, 1001, 100);
    EXPECT_TRUE(has_event(ev, "[\"wave\",\"dily\",3,\"play\"]"));
    ev = run_switch(5, 500, 701);  // into 7: stopped
    EXPECT_TRUE(has_event(ev, "[\"wave\",\"dily\",3,\"stop\"]"));
    EXPECT_FALSE(has_event(ev, "[\"wave\",\"dily\",3,\"play\"]"));
}

TEST(Sections, OneSwitchPerFrame) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    // (1001, 701) in section 1 fires row 10 into section 2 at (80, 650); that
    // landing point matches no row of section 2 even in the same frame.
    game.soldier_x = 1001;
    game.soldier_y = 701;
    switch_section_1();
    EXPECT_EQ(game.section, 2);
    switch_section_1();
    EXPECT_EQ(game.section, 2);
}

// The rows for section 3 at x 4 and section 5 at x 1001 expect no switch: these are spots at the
// screen edges where a way back might be looked for.
TEST(Sections, Level3IsOneWayAndSetsTheDoor) {
    struct Case {
        int section, x, y;
        int to, new_x, new_y, door_x;
    } cases[] = {
        {1, 801, 766, 2, 840, 30, -65}, {1, 800, 766, 0, 0, 0, 0},   {1, 801, 765, 0, 0, 0, 0},
        {2, 4, 601, 3, 840, 620, 0},    {2, 5, 601, 0, 0, 0, 0},     {3, 149, 59, 4, 220, 500, 940},
        {3, 150, 59, 0, 0, 0, 0},       {4, 1001, 601, 5, 220, 625, 0}, {3, 4, 700, 0, 0, 0, 0},
        {5, 1001, 700, 0, 0, 0, 0},
    };
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(3);
    for (const Case& c : cases) {
        game.section = c.section;
        game.soldier_x = c.x;
        game.soldier_y = c.y;
        // The door is blanked before each row, so values left by an earlier switch cannot satisfy
        // the checks below.
        game.door[0] = actor{};
        switch_section_3();
        EXPECT_EQ(game.section, c.to ? c.to : c.section) << c.section << " " << c.x << "," << c.y;
        if (c.to) {
            EXPECT_EQ(game.soldier_x, c.new_x);
            EXPECT_EQ(game.soldier_y, c.new_y);
        }
        // A door_x of 0 means the door is not checked, which covers both the rows without a switch
        // and the switches into sections 3 and 5.
        if (c.door_x) {
            EXPECT_EQ(game.door[0].x, c.door_x);
            EXPECT_EQ(game.door[0].y, 200);
            EXPECT_EQ(game.door[0].dy, 3);
        }
    }
}

TEST(Scrolling, ScrollStepsAndLimits) {
    GameDir dir("9\r\n");
    start_game(dir);
    // World and soldier normally move by the same step: from 0 and 701 a step of -7 gives -7 and
    // 694. The limit is tested before the step, so the world may end past it: -5047 is still short
    // of -5050 and goes on to -5054, where it rests.
    struct Case {
        int world_x, soldier_x, limit;
        int step, world_after, soldier_after;
    } cases[] = {
        {0, 200, -5050, 0, 0, 200},               // never left of the start
        {0, 700, -5050, 0, 0, 700},               // exactly 700 does not scroll
        {-70, 300, -5050, 0, -70, 300},           // exactly 300 does not
        {0, 701, -5050, -7, -7, 694},
        {-70, 299, -5050, 7, -63, 306},
        {-5047, 701, -5050, -7, -5054, 694},      // the last step of levels 2 and 6
        {-5054, 701, -5050, 0, -5054, 701},       // at rest
        {-5054, 100, -5050, 0, -5054, 100},       // no way back
        {-5047, 701, -5080, -7, -5054, 694},
        {-5054, 701, -5080, -7, -5061, 701},      // level 4 goes on without shifting him
        {-5075, 701, -5080, -7, -5082, 701},
        {-5082, 701, -5080, 0, -5082, 701},
    };
    for (const Case& c : cases) {
        // The limit also picks the level, since level 4 is the one that scrolls on to -5080 and
        // stops shifting the soldier near the end.
        start_level_directly(c.limit == -5080 ? 4 : 2);
        game.world_x = c.world_x;
        game.soldier_x = c.soldier_x;
        scroll_world(c.limit);
        EXPECT_EQ(game.scroll_step, c.step) << c.world_x << " " << c.soldier_x;
        EXPECT_EQ(game.world_x, c.world_after) << c.world_x << " " << c.soldier_x;
        EXPECT_EQ(game.soldier_x, c.soldier_after) << c.world_x << " " << c.soldier_x;
    }
}

TEST(Scrolling, BackdropsAreDrawnFromTheOffsetBeforeTheStep) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(6);
    game.world_x = -14;
    game.soldier_x = 800;
    plat::journal().enabled = true;
    plat::journal().events.clear();
    scroll_world(-5050);
    plat::journal().enabled = false;
    EXPECT_TRUE(has_event(plat::journal().events, "[\"pic\",\"poz\",\"pozadi1\",-14,0]"));
    // 5106 is 5 x 1024 - 14, using the offset from before the step. Drawn after the step to -21 it
    // would be 5099.
    EXPECT_TRUE(has_event(plat::journal().events, "[\"pic\",\"poz\",\"pozadi6\",5106,0]"));
}

// The foreground moves by twice the scroll step, -14 a call, so xs[i] is -14 x (i + 1). Exactly
// -1050 is still kept; the next value, -1064, wraps.
TEST(Scrolling, NearForegroundWraps) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(6);
    game.scroll_step = -7;
    std::vector<int> xs;
    for (int i = 0; i < 80; ++i) {
        draw_near_foreground();
        xs.push_back(game.foreground_x);
    }
    EXPECT_EQ(xs[0], -14);
    EXPECT_EQ(xs[1], -28);
    EXPECT_EQ(xs[74], -1050);
    EXPECT_EQ(xs[75], 1080);  // from below -1050 to 1080
    game.scroll_step = 7;
    game.foreground_x = 1092;
    draw_near_foreground();
    EXPECT_EQ(game.foreground_x, -1024);  // 1106 is past 1100
}

TEST(Ride, Level5RideToTheTopAndIntoLevel6) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(5);
    int ticks_run = 0;
    // The tick limit keeps a ride that never reaches level 6 from looping forever; the level check
    // after the loop then fails.
    while (game.level == 5 && ticks_run < 5000) {
        // The ride alone: the devils' fireballs would knock him off the lift.
        // A fireball seen in flight far right is never thrown, and is parked unseen.
        for (actor& ball : game.objects) {
            // This has to be repeated before every tick, as the tick may change the fireballs
            // again.
            ball.done = false;
            ball.x = 1500;
        }
        tick();
        ++ticks_run;
        ASSERT_FALSE(game.soldier_dead) << "tick " << ticks_run;
    }
    EXPECT_EQ(game.level, 6);
    EXPECT_GT(ticks_run, 3800);
    EXPECT_LT(ticks_run, 4000);
}

TEST(Ride, TopOfTheRideClampsAndCarriesTheSoldier) {
    GameDir dir("9\r\n");
    start_game(dir);
    // The soldier's x is clamped to 452..628, and 500, already inside, stays as it is.
    for (auto [x, want] : {std::pair{400, 452}, {700, 628}, {500, 500}}) {
        start_level_directly(5);
        game.world_y = 3800;
        game.soldier_x = x;
        top_of_ride();
        EXPECT_EQ(game.soldier_x, want);
        EXPECT_EQ(game.soldier_y, 317 + 88);
        EXPECT_EQ(game.lift_y, 314);
    }
}

TEST(Ride, FallingOffTheLiftSoundsOnceAndKillsBelow700) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(5);
    game.soldier_y = 501;
    game.on_ground = true;
    int falls = 0;
    // Adding up the booleans counts how many of the three calls play the wave, without fixing
    // which one does.
    for (int i = 0; i < 3; ++i) falls += has_event(tick_events(), "[\"wave\",\"dily\",8,\"play\"]");
    EXPECT_EQ(falls, 1);
    // He is placed just past the limit instead of falling there, so a single tick must be enough
    // to kill him and empty his health.
    game.soldier_y = 701;
    tick();
    EXPECT_TRUE(game.soldier_dead);
    EXPECT_EQ(game.health, 0);
}
