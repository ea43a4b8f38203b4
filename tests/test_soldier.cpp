// The soldier on small terrain maps: jumping, falling, landing, walls,
// ceilings; and his drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input.h"
#include "platform/journal.h"
#include "shell/runner.h"
#include "state/soldier.h"
#include "support.h"

using namespace testing_support;

namespace {

// Ground whose top is at y 500 across the whole map.
const Rect floor500{0, 500, 1024, 768};

void place_soldier(const plat::Bitmap& map, int x, int y) {
    game = Game{};
    game.terrain_map = map;
    game.soldier_x = x;
    game.soldier_y = y;
    game.facing = 1;
    game.jump_phase = 30;
    game.health = 200;
    game.level = 1;
    game.walk_frame = 1;
    game.standing = true;
    plat::release_all_keys();
    plat::poll_directions();
}

// The movement part of a frame: move, then the ground and head checks.
void step() {
    plat::poll_directions();
    if (game.health > 0) move_soldier();
    ground_check();
    head_check();
}

}  // namespace

TEST(Soldier, StandsOnGroundFortyPixelsBelowHisCentre) {
    place_soldier(make_map({floor500}), 300, 460);
    step();
    EXPECT_EQ(game.soldier_y, 460);
    EXPECT_TRUE(game.on_ground);
    EXPECT_EQ(game.fall_speed, 0.0f);
}

TEST(Soldier, JumpRisesSeventyPixelsInTenFrames) {
    place_soldier(make_map({floor500}), 300, 460);
    step();  // on the ground
    plat::key_event(plat::VK_UP, true);
    step();  // take-off: the rise starts next frame
    plat::key_event(plat::VK_UP, false);
    EXPECT_EQ(game.jump_phase, 0);
    int top = game.soldier_y;
    for (int i = 0; i < 10; ++i) {
        step();
        top = std::min(top, game.soldier_y);
    }
    EXPECT_EQ(top, 460 - 70);
    EXPECT_EQ(game.jump_phase, 30);
    for (int i = 0; i < 40 && !game.on_ground; ++i) step();
    // Back down: the last falling step may sink the feet a few pixels in.
    EXPECT_GE(game.soldier_y + 40, 500);
    EXPECT_LT(game.soldier_y + 40, 510);
    EXPECT_FALSE(game.soldier_dead);
}

TEST(Soldier, HoldingUpJumpsAgainAfterEachLanding) {
    place_soldier(make_map({floor500}), 300, 460);
    step();
    plat::key_event(plat::VK_UP, true);
    int takeoffs = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        takeoffs += game.jump_phase == 0;
    }
    EXPECT_GE(takeoffs, 2);
    plat::release_all_keys();
}

TEST(Soldier, FallSpeedBoundaryThirtyFramesSafeThirtyOneKills) {
    // The soldier falls with acceleration from a height and lands on a floor.
    // Count the accelerated frames before the landing by where the floor is.
    auto fall_frames_to = [](int floor_top) {
        place_soldier(make_map({{0, floor_top, 1024, 768}}), 300, 0);
        int frames = 0;
        while (!game.on_ground && frames < 200) {
            step();
            if (!game.on_ground) ++frames;
        }
        return frames;
    };
    // Find floors that give exactly 30 and 31 falling frames.
    int safe_floor = -1, fatal_floor = -1;
    for (int top = 100; top < 700 && (safe_floor < 0 || fatal_floor < 0); ++top) {
        int f = fall_frames_to(top);
        if (f == 30 && safe_floor < 0) safe_floor = top;
        if (f == 31 && fatal_floor < 0) fatal_floor = top;
    }
    ASSERT_GT(safe_floor, 0);
    ASSERT_GT(fatal_floor, 0);
    fall_frames_to(safe_floor);
    EXPECT_FALSE(game.soldier_dead);
    EXPECT_EQ(game.fall_speed, 0.0f);
    fall_frames_to(fatal_floor);
    EXPECT_TRUE(game.soldier_dead);
}

TEST(Soldier, SinglePrecisionFallSpeedValues) {
    float s = 0.0f;
    for (int i = 0; i < 30; ++i) s = float(double(s) + 0.1);
    EXPECT_FLOAT_EQ(s, 2.9999993f);
    EXPECT_FALSE(s > 3.0);
    s = float(double(s) + 0.1);
    EXPECT_FLOAT_EQ(s, 3.0999992f);
    EXPECT_TRUE(s > 3.0);
    // The fall gains 8 px for the first six frames, then 9, 10, 11 ...
    place_soldier(make_map({}), 300, 0);
    std::vector<int> drops;
    for (int i = 0; i < 27; ++i) {
        int y = game.soldier_y;
        step();
        drops.push_back(game.soldier_y - y);
    }
    EXPECT_EQ(drops[0], 8);
    EXPECT_EQ(drops[5], 8);
    EXPECT_EQ(drops[6], 9);
    EXPECT_EQ(drops[14], 9);
    EXPECT_EQ(drops[15], 10);
    EXPECT_EQ(drops[25], 10);
    EXPECT_EQ(drops[26], 11);
}

TEST(Soldier, HeadBumpEndsTheRise) {
    // A ceiling whose bottom is at y 400: the head probe is 55 px above the centre.
    place_soldier(make_map({floor500, {0, 380, 1024, 400}}), 300, 460);
    step();
    plat::key_event(plat::VK_UP, true);
    step();
    plat::key_event(plat::VK_UP, false);
    step();  // up 15, down 8: the head probe reaches y 398, inside the ceiling
    EXPECT_EQ(game.soldier_y, 453);
    EXPECT_EQ(game.jump_phase, 100);
    step();  // no more rising: the fall begins at once
    EXPECT_EQ(game.soldier_y, 461);
}

TEST(Soldier, UnderALowCeilingHeCannotJump) {
    place_soldier(make_map({floor500, {0, 300, 1024, 406}}), 300, 460);
    for (int i = 0; i < 3; ++i) step();
    plat::key_event(plat::VK_UP, true);
    step();
    step();
    EXPECT_EQ(game.jump_phase, 100);
    EXPECT_EQ(game.soldier_y, 460);
    plat::release_all_keys();
}

TEST(Soldier, OneFootOnALedgeIsEnough) {
    // Ledge from x 0 to 290: facing right, his feet are 10 and 20 px behind.
    for (auto [x, stands] : {std::pair{300, true}, {309, true}, {310, true}, {311, false}}) {
        place_soldier(make_map({{0, 500, 291, 768}}), x, 460);
        step();
        EXPECT_EQ(game.on_ground, stands) << x;
    }
}

TEST(Soldier, WallsStopTheWalkAndTurnHim) {
    // A wall at x 320..400 from y 400 down.
    const plat::Bitmap map = make_map({floor500, {320, 400, 400, 500}});
    place_soldier(map, 300, 460);
    game.facing = -1;
    plat::key_event(plat::VK_RIGHT, true);
    step();
    step();
    step();
    EXPECT_EQ(game.soldier_x, 316);  // the probe 10 px ahead meets the wall at 320
    EXPECT_EQ(game.facing, 1);
    EXPECT_TRUE(game.standing);
    plat::release_all_keys();
    // Terrain between 30 and 40 px below the centre does not block.
    place_soldier(make_map({floor500, {320, 495, 400, 500}}), 300, 460);
    plat::key_event(plat::VK_RIGHT, true);
    step();
    step();
    EXPECT_EQ(game.soldier_x, 316);
    plat::release_all_keys();
}

TEST(Soldier, BothWalkKeysCancelButHeIsNotStanding) {
    place_soldier(make_map({floor500}), 300, 460);
    plat::key_event(plat::VK_RIGHT, true);
    plat::key_event(plat::vk_letter('a'), true);
    step();
    EXPECT_EQ(game.soldier_x, 300);
    EXPECT_FALSE(game.standing);
    EXPECT_EQ(game.facing, -1);
    plat::release_all_keys();
}

TEST(Soldier, FiringKeepsTheFacingExceptOnLevelFive) {
    for (auto [level, facing] : {std::pair{1, 1}, {5, -1}}) {
        place_soldier(make_map({floor500}), 300, 460);
        game.level = level;
        game.trigger_held = true;
        plat::key_event(plat::VK_LEFT, true);
        step();
        EXPECT_EQ(game.facing, facing) << level;
        EXPECT_EQ(game.soldier_x, 292);
        plat::release_all_keys();
    }
}

TEST(Soldier, NoGroundMeansAnEndlessFall) {
    place_soldier(make_map({}), 300, 0);
    for (int i = 0; i < 200; ++i) step();
    EXPECT_GT(game.soldier_y, 768);
    EXPECT_FALSE(game.soldier_dead);
}

TEST(SoldierDrawing, WalkCycleFootstepAndWeaponCadence) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    game.standing = false;
    game.jump_phase = 30;
    game.walk_frame = 4;
    auto ev = tick_events();
    (void)ev;
    // Drive draw_soldier directly to watch the cadence without movement.
    game.standing = false;
    game.walk_frame = 4;
    plat::journal().enabled = true;
    plat::journal().events.clear();
    draw_soldier();
    plat::journal().enabled = false;
    EXPECT_TRUE(has_event(plat::journal().events, "\"v2\""));
    EXPECT_TRUE(has_event(plat::journal().events, "[\"wave\",\"DXWaveList1\",0,\"play\"]"));
    EXPECT_EQ(game.walk_frame, 5);
    game.walk_frame = 12;
    draw_soldier();
    EXPECT_EQ(game.walk_frame, 1);
    game.jump_phase = 10;  // in the air the cycle stands still
    draw_soldier();
    EXPECT_EQ(game.walk_frame, 1);

    // Rifle: the first tick on the 5th draw after the press, then every 9th.
    game.weapon = 2;
    game.trigger_held = true;
    game.fire_tick = 5;
    game.ammo_rifle = 3;
    std::vector<int> spent_at;
    for (int draw = 1; draw <= 20; ++draw) {
        int before = game.ammo_rifle;
        draw_soldier();
        if (game.ammo_rifle < before) spent_at.push_back(draw);
    }
    EXPECT_EQ(spent_at, (std::vector<int>{5, 14}));
    EXPECT_EQ(game.fire_interval, 14);
    EXPECT_EQ(game.shot_damage, 30);
    // Machine gun: first tick on the 2nd draw, then every 4th; dry stops the loop.
    game.weapon = 4;
    game.fire_tick = 5;
    game.ammo_mg = 2;
    spent_at.clear();
    plat::journal().enabled = true;
    plat::journal().events.clear();
    for (int draw = 1; draw <= 12; ++draw) {
        int before = game.ammo_mg;
        draw_soldier();
        if (game.ammo_mg < before) spent_at.push_back(draw);
    }
    plat::journal().enabled = false;
    EXPECT_EQ(spent_at, (std::vector<int>{2, 6}));
    EXPECT_FALSE(game.trigger_held);
    EXPECT_TRUE(has_event(plat::journal().events, "[\"wave\",\"DXWaveList1\",4,\"stop\"]"));
    EXPECT_FALSE(has_event(plat::journal().events, "[\"wave\",\"DXWaveList1\",3,\"stop\"]"));
}

TEST(SoldierDrawing, MirroredGeometryAndTheDeadPicture) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    game.soldier_x = 400;
    game.soldier_y = 300;
    game.facing = -1;
    game.aim = 10;
    game.weapon = 1;
    plat::journal().enabled = true;
    plat::journal().events.clear();
    draw_soldier();
    EXPECT_TRUE(has_event(plat::journal().events, "[\"pic\",\"zelvan\",\"stoji\",400,300,-120,120,0]"));
    EXPECT_TRUE(has_event(plat::journal().events, "[\"pic\",\"zbrane\",\"brokovnice\",420,305,-90,60,-10]"));
    EXPECT_TRUE(has_event(plat::journal().events, "[\"pic\",\"zelvan\",\"hlava\",420,284,-38,38,-10]"));
    plat::journal().events.clear();
    game.soldier_dead = true;
    draw_soldier();
    draw_soldier();
    plat::journal().enabled = false;
    int cries = 0;
    for (const auto& e : plat::journal().events) cries += e == "[\"wave\",\"DXWaveList1\",9,\"play\"]";
    EXPECT_EQ(cries, 1);
    EXPECT_TRUE(has_event(plat::journal().events, "\"streva\""));
    EXPECT_FALSE(has_event(plat::journal().events, "\"hlava\""));
}
