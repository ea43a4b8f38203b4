// The mouse handlers and the keys of play.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/journal.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "support.h"

using namespace testing_support;

namespace {
// Runs one input action and delivers the events it queued, but no timer, so the returned journal
// shows what the input alone caused. Pointer jumps made by a handler come back as mouse events and
// take effect here.
std::vector<std::string> handler_events(const std::function<void()>& f) {
    plat::journal().enabled = true;
    plat::journal().events.clear();
    f();
    deliver_events();
    plat::journal().enabled = false;
    return plat::journal().events;
}
}  // namespace

// A choice starts when it is not above levels_open: with 2 open, choice 2 starts and 3 does not.
// Level 1 starts even with 0 open, and choice 0 starts nothing.
TEST(Controls, MenuClickIsGatedByTheProgress) {
    struct Case {
        int levels_open, choice;
        bool starts;
    } cases[] = {
        {1, 1, true}, {1, 2, false}, {2, 2, true}, {2, 3, false},
        {5, 6, false}, {6, 6, true}, {9, 6, true}, {0, 1, true}, {6, 0, false},
    };
    GameDir dir("9\r\n");
    for (const Case& c : cases) {
        start_game(dir);
        game.title_screen = false;
        game.levels_open = c.levels_open;
        game.menu_choice = c.choice;
        // Cleared so that the 20 checked below can only come from the click.
        game.key_delay = 0;
        down(0, 100, 100);
        EXPECT_EQ(!game.in_menu, c.starts) << c.levels_open << " " << c.choice;
        if (c.starts) {
            EXPECT_EQ(game.level, c.choice);
            EXPECT_EQ(game.key_delay, 20);
        }
    }
}

TEST(Controls, PickingLevel1FirstShowsTheLoadingScreenThenAgainPlaysAtOnce) {
    GameDir dir;
    start_game(dir);
    game.title_screen = false;
    game.menu_choice = 1;
    down(0, 50, 100);
    EXPECT_EQ(game.loading_frames, 300);  // pending from start-up
    ticks(300);
    EXPECT_EQ(game.loading_frames, 0);
    // Puts the player back in the menu by hand. The level stays 1, which is what makes the second
    // pick a return to the same level.
    game.quit_prompt = false;
    game.in_menu = true;
    game.menu_choice = 1;
    down(1, 50, 100);  // any button
    EXPECT_FALSE(game.in_menu);
    EXPECT_EQ(game.loading_frames, 0);  // same level: no reload, no loading screen
}

TEST(Controls, AimMovesByTwoPerEventAndThePointerIsKeptOffTheEdges) {
    GameDir dir;
    start_game(dir);
    start_level_directly(2);  // weapon 3
    game.aim = 0;
    game.last_mouse_y = 300;
    // From y 300 to 301 is a move down, worth +2. The distance does not matter, only the
    // direction.
    mouse_move(10, 301);
    EXPECT_EQ(game.aim, 2);
    mouse_move(500, 301);  // sideways counts as up
    EXPECT_EQ(game.aim, 0);
    // Forty steps of 2 would reach -80; the aim stops at its upper limit of -40. The way back down
    // stops at 20.
    for (int i = 0; i < 40; ++i) mouse_move(10, 100 - i);
    EXPECT_EQ(game.aim, -40);
    for (int i = 0; i < 40; ++i) mouse_move(10, 200 + i);
    EXPECT_EQ(game.aim, 20);
    // Below 500 the pointer jumps to y 10 and that move counts: one step up.
    game.aim = 0;
    game.last_mouse_y = 400;
    // The jump arrives as a queued event, so calling mouse_move alone would leave out its step of
    // -2.
    handler_events([] { mouse_move(50, 510); });
    EXPECT_EQ(game.aim, 0);  // +2 for the move down, -2 for the jump to 10
    EXPECT_EQ(game.last_mouse_y, 10);
    handler_events([] { mouse_move(50, 5); });
    EXPECT_EQ(game.last_mouse_y, 400);  // jumped to 400, itself a move down
}

TEST(Controls, TheLauncherIsNotAimed) {
    GameDir dir;
    start_game(dir);
    start_level_directly(5);
    game.weapon = 5;
    game.aim = 14;
    game.last_mouse_y = 77;
    // With another weapon, y 600 would send the pointer to 10. Here the handler zeroes the aim and
    // leaves both the pointer and last_mouse_y alone.
    plat::set_pointer_position(30, 300);
    auto ev = handler_events([] { mouse_move(30, 600); });
    EXPECT_EQ(game.aim, 0);
    EXPECT_EQ(game.last_mouse_y, 77);
    int px, py;
    plat::pointer_position(px, py);
    EXPECT_EQ(py, 300);  // not moved
}

TEST(Controls, ButtonsFireJumpAndReleasePerWeapon) {
    GameDir dir;
    start_game(dir);
    start_level_directly(5);  // weapons 1..5 owned
    struct Case {
        int weapon;
        const char* sound;  // expected wave play, or nullptr
        bool fires;
    } cases[] = {
        {1, "[\"wave\",\"DXWaveList1\",1,\"play\"]", true},
        {2, nullptr, true},
        {3, "[\"wave\",\"DXWaveList1\",3,\"play\"]", true},
        {4, "[\"wave\",\"DXWaveList1\",4,\"play\"]", true},
        {5, "[\"wave\",\"DXWaveList1\",5,\"play\"]", true},
    };
    for (const Case& c : cases) {
        // Restarting the level for each weapon restores the ammunition and clears the last case's
        // trigger and rocket.
        start_level_directly(5);
        game.weapon = c.weapon;
        // The lowest value tried here at which the shotgun fires; the check after the loop shows
        // 30 being refused.
        game.fire_delay = 31;
        auto ev = handler_events([] { down(0, 0, 0); });
        EXPECT_EQ(game.trigger_held, c.fires) << c.weapon;
        EXPECT_TRUE(game.muzzle_flash) << c.weapon;
        EXPECT_TRUE(game.shot_armed) << c.weapon;
        if (c.sound) {
            EXPECT_TRUE(has_event(ev, c.sound)) << c.weapon;
        }
        // The automatic weapons and the rifle enter their firing count at 5, the launcher at 2.
        if (c.weapon >= 2 && c.weapon <= 4) {
            EXPECT_EQ(game.fire_tick, 5);
        }
        if (c.weapon == 5) {
            EXPECT_EQ(game.rocket_x, game.soldier_x + 30);
            EXPECT_EQ(game.ammo_rpg, 2);
            EXPECT_EQ(game.fire_tick, 2);
        }
    }
    // The shotgun waits for its reload; the launcher for the rocket in flight.
    start_level_directly(5);
    game.weapon = 1;
    game.fire_delay = 30;
    down(0, 0, 0);
    EXPECT_FALSE(game.trigger_held);
    game.weapon = 5;
    // A rocket on the screen blocks a launch, so the count stays at the full 3. A parked rocket
    // sits at -500.
    game.rocket_x = 500;
    down(0, 0, 0);
    EXPECT_EQ(game.ammo_rpg, 3);
    // Release: the bursts stop, except the machine gun's loop in level 2.
    auto ev = handler_events([] { up(0, 0, 0); });
    EXPECT_TRUE(has_event(ev, "[\"wave\",\"DXWaveList1\",3,\"stop\"]"));
    EXPECT_TRUE(has_event(ev, "[\"wave\",\"DXWaveList1\",4,\"stop\"]"));
    start_level_directly(2);
    ev = handler_events([] { up(0, 0, 0); });
    EXPECT_FALSE(has_event(ev, "[\"wave\",\"DXWaveList1\",4,\"stop\"]"));
}

TEST(Controls, RightButtonJumpsOnlyFromTheGroundButAlwaysResetsTheFall) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    // In the air the click zeroes the fall speed but leaves the jump phase at 30, so no new jump
    // begins.
    game.on_ground = false;
    game.fall_speed = 2.5f;
    game.jump_phase = 30;
    down(1, 0, 0);
    EXPECT_EQ(game.fall_speed, 0.0f);
    EXPECT_EQ(game.jump_phase, 30);
    game.on_ground = true;
    auto ev = handler_events([] { down(1, 0, 0); });
    EXPECT_EQ(game.jump_phase, 0);
    EXPECT_FALSE(game.on_ground);
    EXPECT_TRUE(has_event(ev, "[\"wave\",\"DXWaveList1\",0,\"play\"]"));
    // A right click while firing releases the trigger.
    game.weapon = 1;
    // The jump above left the ground, so this click clears the trigger without needing a jump to
    // go with it.
    game.trigger_held = true;
    down(1, 0, 0);
    EXPECT_FALSE(game.trigger_held);
}

TEST(Controls, ButtonsStillActWhilePausedAndNotAfterTheRescue) {
    GameDir dir;
    start_game(dir);
    start_level_directly(5);
    // The pause does not block the button and wheel handlers: the press spends a rocket, 3 to 2,
    // and the wheel still steps from weapon 5 to 4.
    game.paused = true;
    game.weapon = 5;
    down(0, 0, 0);
    EXPECT_EQ(game.ammo_rpg, 2);  // spent; the rocket flies once play resumes
    tick();                        // the pause clears the trigger again
    EXPECT_FALSE(game.trigger_held);
    wheel(-1);
    EXPECT_EQ(game.weapon, 4);

    start_level_directly(6);
    game.game_won = true;
    game.weapon = 4;
    // Set by hand to show that a press after the rescue clears the trigger, besides spending no
    // ammunition.
    game.trigger_held = true;
    down(0, 0, 0);
    EXPECT_FALSE(game.trigger_held);
    EXPECT_EQ(game.ammo_mg, 100);
    wheel(-1);
    EXPECT_EQ(game.weapon, 4);
}

TEST(Controls, WheelStepsOneWeaponWithinWhatIsOwned) {
    GameDir dir;
    start_game(dir);
    start_level_directly(2);  // weapon 3 of 3
    // Already at the highest weapon owned, so the step is ignored rather than wrapping to 1.
    wheel(1);
    EXPECT_EQ(game.weapon, 3);
    game.trigger_held = true;
    auto ev = handler_events([] { wheel(-1); });
    EXPECT_EQ(game.weapon, 2);
    EXPECT_FALSE(game.trigger_held);
    EXPECT_TRUE(has_event(ev, "[\"wave\",\"DXWaveList1\",7,\"play\"]"));
    // The first step goes from 2 to 1; the second finds the lower end and stays there.
    wheel(-1);
    wheel(-1);
    EXPECT_EQ(game.weapon, 1);
    wheel(1);
    EXPECT_EQ(game.weapon, 2);
}

TEST(Controls, WeaponKeysRespectWhatIsOwnedAndReplayTheSoundWhileHeld) {
    GameDir dir;
    start_game(dir);
    start_level_directly(2);  // 3 weapons owned
    press_key(plat::vk_digit(4));
    tick();
    EXPECT_EQ(game.weapon, 3);
    // Key 4 is let go so that key 1 is the only weapon key down in the ticks that follow.
    release_all();
    press_key(plat::vk_digit(1));
    int sounds = 0;
    // The key is read as a held state, so the selection and its sound repeat on all three ticks
    // although the weapon changes just once.
    for (int i = 0; i < 3; ++i)
        sounds += has_event(tick_events(), "[\"wave\",\"DXWaveList1\",7,\"play\"]");
    EXPECT_EQ(game.weapon, 1);
    EXPECT_EQ(sounds, 3);
    release_all();
}

TEST(Controls, PauseKeyAndItsLock) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    // A lock still running would make the tick ignore P. Opening the pause sets the lock to 20,
    // and closing it sets the lock again.
    game.key_delay = 0;
    press_key(plat::vk_letter('p'));
    tick();
    EXPECT_TRUE(game.paused);
    EXPECT_EQ(game.key_delay, 20);
    ticks(20);  // P still held: the pause closes when the lock runs out
    EXPECT_FALSE(game.paused);
    ticks(1);
    EXPECT_FALSE(game.paused);  // and cannot reopen before 20 more ticks
    release_all();
}

// The key that opens the prompt also starts the 20-tick lock, so A, already down, is not taken as
// the answer until the lock runs out. The answer then leads to the menu.
TEST(Controls, HoldingAWhileTheQuitPromptOpensAnswersYes) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    game.key_delay = 0;
    press_key(plat::vk_letter('a'));
    press_key(plat::VK_ESCAPE);
    tick();
    // Escape is released so that A alone is held while the lock runs down.
    release_key(plat::VK_ESCAPE);
    EXPECT_TRUE(game.quit_prompt);
    ticks(20);
    EXPECT_FALSE(game.quit_prompt);
    EXPECT_TRUE(game.in_menu);
    release_all();
}

// A query reports a press made since the previous one and uses it up, so a tap between two ticks
// is not lost. Because asking changes the answer, the order of these checks matters. The test
// works on the key state alone and starts no game.
TEST(Controls, KeyDownSeesAPressSinceTheLastQuery) {
    plat::release_all_keys();
    plat::key_event(plat::vk_letter('p'), true);
    plat::key_event(plat::vk_letter('p'), false);
    EXPECT_TRUE(plat::key_down(plat::vk_letter('p')));   // pressed since the last query
    EXPECT_FALSE(plat::key_down(plat::vk_letter('p')));  // and now up
    plat::key_event(plat::vk_letter('p'), true);
    EXPECT_TRUE(plat::key_down(plat::vk_letter('p')));
    EXPECT_TRUE(plat::key_down(plat::vk_letter('p')));  // held
    // Key state is shared by the whole process, so the held P must not reach the next test.
    plat::release_all_keys();
}
