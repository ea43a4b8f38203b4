// The tick: which screen is served, the key lock, the health rules and the
// death sequence.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/system.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "support.h"

using namespace testing_support;

namespace {

// Tells the screen by a picture or text among the frame's events. The first match wins, so the
// order matters if a frame holds the marks of two screens. The words are the Czech ones, so the
// game must be running in Czech.
const char* screen_of(const std::vector<std::string>& ev) {
    if (has_event(ev, "\"demo\"")) return "title";
    if (has_event(ev, "Chceš ukončit")) return "quit";
    if (has_event(ev, "Přestávka")) return "pause";
    if (has_event(ev, "\"pozadi\"")) return "menu";
    if (has_event(ev, "Nahrávám")) return "loading";
    if (has_event(ev, "život")) return "play";
    return "none";
}

}  // namespace

// Each row clears one more condition than the row above and leaves the lower ones set, so the
// expected screen has to win over everything beneath it. The delays also show the countdown: 5
// becomes 4, 1 becomes 0, and 0 stays 0 rather than going negative.
TEST(Flow, ScreenPrecedenceAndKeyLock) {
    struct Case {
        bool title, quit, paused, menu;
        int loading, key_delay;
        const char* screen;
        int key_delay_after;
    } cases[] = {
        {true, true, true, true, 300, 5, "title", 5},  // the lock waits under the title
        {false, true, true, true, 300, 5, "quit", 4},
        {false, false, true, true, 300, 0, "pause", 0},
        {false, false, false, true, 300, 1, "menu", 0},
        {false, false, false, false, 300, 20, "loading", 19},
        {false, false, false, false, 0, 3, "play", 2},
    };
    GameDir dir;
    for (const Case& c : cases) {
        // A fresh start for each row keeps what the last tick changed out of the next case.
        start_game(dir);
        game.title_screen = c.title;
        game.quit_prompt = c.quit;
        game.paused = c.paused;
        game.in_menu = c.menu;
        game.loading_frames = c.loading;
        game.key_delay = c.key_delay;
        auto ev = tick_events();
        EXPECT_STREQ(screen_of(ev), c.screen);
        EXPECT_EQ(game.key_delay, c.key_delay_after) << c.screen;
        EXPECT_TRUE(has_event(ev, "[\"flip\"]")) << c.screen;
    }
}

TEST(Flow, EscapeFromTitleToMenuAndTheHeldKeyEndsTheProgramTwentyTicksLater) {
    GameDir dir;
    start_game(dir);
    press_key(plat::VK_ESCAPE);
    tick();  // the title sees ESC
    EXPECT_FALSE(game.title_screen);
    EXPECT_EQ(game.key_delay, 20);
    // The key stays down all this time. These 19 ticks bring the lock from 20 to 1, and the menu
    // must not act on ESC before it reaches 0.
    for (int i = 0; i < 19; ++i) {
        tick();
        ASSERT_FALSE(plat::window_closed()) << "tick " << i;
    }
    tick();  // the lock has run out
    EXPECT_TRUE(plat::window_closed());
    // The key was pressed once and never let go above, so it is released before the test ends.
    release_all();
}

TEST(Flow, EscapeInPlayOpensThePromptFromTheNextTickAndIsLockedFor20) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    // With a lock still running the ESC below would be ignored in this tick.
    game.key_delay = 0;
    press_key(plat::VK_ESCAPE);
    auto ev = tick_events();
    EXPECT_STREQ(screen_of(ev), "play");  // this frame is still drawn
    EXPECT_TRUE(game.quit_prompt);
    EXPECT_EQ(game.key_delay, 20);
    // The lock goes from 20 to 1 here, so the held ESC can't yet close the prompt it has just
    // opened.
    for (int i = 0; i < 19; ++i) tick();
    EXPECT_TRUE(game.quit_prompt);
    tick();  // key_delay reaches 0 in this tick's countdown, then ESC acts
    EXPECT_FALSE(game.quit_prompt);
    release_all();
}

// Health is held between 0 and 200, and the dead flag overrides it: a dead soldier with 150 drops
// to 0 instead of coming back to life.
TEST(Flow, HealthRules) {
    struct Case {
        int health;
        bool dead;
        int health_after;
        bool dead_after;
    } cases[] = {
        {-5, false, 0, true},   // below 0 marks him dead
        {0, false, 0, false},   // exactly 0 does not
        {250, false, 200, false},
        {150, true, 0, true},   // dead stays dead
        {120, false, 120, false},
    };
    GameDir dir;
    for (const Case& c : cases) {
        start_game(dir);
        start_level_directly(1);
        game.health = c.health;
        game.soldier_dead = c.dead;
        // Far past 2, the count at which the cry plays.
        game.hurt_frame = 100;
        // Keep him off the ground probes' influence: a fall does not change health.
        tick();
        EXPECT_EQ(game.health, c.health_after) << c.health;
        EXPECT_EQ(game.soldier_dead, c.dead_after) << c.health;
    }
}

TEST(Flow, DeathCaptionForEightyFramesThenTheLevelRestartsWithoutLoading) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    // Position and ammunition are set to values a new level doesn't start with, so finding 552 and
    // 10 again at the end proves that the restart reset them.
    game.soldier_x = 300;
    game.ammo_rifle = 1;
    game.health = -1;
    int captions = 0;
    // The first of these ticks already marks him dead and draws the caption, so 79 ticks give 79
    // captions and leave the restart to the next one.
    for (int i = 0; i < 79; ++i) {
        auto ev = tick_events();
        captions += has_event(ev, "\"bohuzel\"");
        ASSERT_TRUE(game.soldier_dead);
    }
    EXPECT_EQ(captions, 79);
    EXPECT_EQ(game.death_frames, 79);
    auto ev = tick_events();  // the 80th caption, then the restart before the flip
    EXPECT_TRUE(has_event(ev, "\"bohuzel\""));
    EXPECT_FALSE(game.soldier_dead);
    EXPECT_EQ(game.health, 200);
    EXPECT_EQ(game.death_frames, 0);
    EXPECT_EQ(game.soldier_x, 552);
    EXPECT_EQ(game.ammo_rifle, 10);
    // A level entered from the menu counts down loading frames first; the restart after a death
    // must leave them at 0.
    EXPECT_EQ(game.loading_frames, 0);
}

TEST(Flow, HurtFrameCountsToFiftyAndTheCryPlaysAtTwo) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    // The tick raises the count before the cry is decided: 0 becomes 1 without a sound, then 1
    // becomes 2 and the cry plays.
    game.hurt_frame = 0;
    auto first = tick_events();
    EXPECT_EQ(game.hurt_frame, 1);
    EXPECT_FALSE(has_event(first, "[\"wave\",\"DXWaveList1\",9,\"play\"]"));
    auto second = tick_events();
    EXPECT_TRUE(has_event(second, "[\"wave\",\"DXWaveList1\",9,\"play\"]"));
    // The end of the count: another tick must leave it at 50 and not go on to 51.
    game.hurt_frame = 50;
    tick();
    EXPECT_EQ(game.hurt_frame, 50);
}

TEST(Flow, StatusLineAndHealthBar) {
    GameDir dir;
    start_game(dir);
    start_level_directly(1);
    // Below the full 200, so the bar is checked at a partial length: its right edge is expected at
    // x = 150, which makes it 140 pixels wide from x = 10.
    game.health = 150;
    auto ev = tick_events();
    EXPECT_TRUE(has_event(ev, "[\"text\",\"život\",10,670]"));
    EXPECT_TRUE(has_event(ev, "[\"text\",\"P=pause                            ESC=navrat do menu \",400,740]"));
    EXPECT_TRUE(has_event(ev, "[\"rect\",10,700,150,708]"));
}
