// Music and wave rules, through the event journal.
#include <gtest/gtest.h>

#include "levels/levels.h"
#include "platform/input.h"
#include "platform/journal.h"
#include "platform/sound.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "support.h"

using namespace testing_support;

TEST(Sound, MusicStartsOnLeavingTheTitleStopsInPlayAndResumesOnQuit) {
    GameDir dir;
    start_game(dir);
    EXPECT_FALSE(plat::music_playing());  // opened silent
    press_key(plat::VK_ESCAPE);
    auto ev = tick_events();
    release_all();
    EXPECT_TRUE(has_event(ev, "[\"music\",\"play\"]"));
    EXPECT_TRUE(plat::music_playing());
    game.menu_choice = 2;
    game.levels_open = 2;
    down(0, 0, 0);  // the loader stops the music
    EXPECT_FALSE(plat::music_playing());
    game.loading_frames = 0;
    game.quit_prompt = true;
    game.key_delay = 0;
    press_key(plat::vk_letter('a'));
    ev = tick_events();
    release_all();
    EXPECT_TRUE(has_event(ev, "[\"music\",\"play\"]"));
    EXPECT_TRUE(game.in_menu);
    EXPECT_TRUE(plat::music_playing());
}

TEST(Sound, MusicLoopsInTheMenuButNotInPlay) {
    GameDir dir;
    start_game(dir);
    game.title_screen = false;
    plat::music_play();
    // Past the end of the piece: in the menu the report starts it again.
    plat::advance_silent_time(10 * 60 * 1000);
    EXPECT_FALSE(plat::music_playing());
    deliver_events();
    EXPECT_TRUE(plat::music_playing());
    // In play it is not restarted when it ends.
    start_level_directly(1);
    plat::music_play();
    plat::advance_silent_time(10 * 60 * 1000);
    deliver_events();
    EXPECT_FALSE(plat::music_playing());
}

TEST(Sound, StoppedMusicContinuesWhereItWasAndRewindsOnlyAtTheEnd) {
    GameDir dir;
    start_game(dir);
    plat::music_play();
    plat::advance_silent_time(30000);
    plat::music_stop();
    plat::advance_silent_time(60000);  // stopped: time does not pass for it
    plat::music_play();
    EXPECT_TRUE(plat::music_playing());
    plat::advance_silent_time(10 * 60 * 1000);
    EXPECT_FALSE(plat::music_playing());
    EXPECT_TRUE(plat::music_take_completion());
    plat::music_play();  // from the start again
    plat::advance_silent_time(1000);
    EXPECT_TRUE(plat::music_playing());
}

TEST(Sound, LevelLoadersStartAndStopTheirWaves) {
    GameDir dir("9\r\n");
    start_game(dir);
    struct Case {
        int level;
        std::vector<std::string> expected;
    } cases[] = {
        {2, {"[\"wave\",\"dily\",0,\"stop\"]", "[\"wave\",\"dily\",1,\"stop\"]"}},
        {3, {"[\"wave\",\"dily\",0,\"play\"]", "[\"wave\",\"dily\",3,\"stop\"]", "[\"wave\",\"dily\",4,\"stop\"]"}},
        {4, {"[\"wave\",\"dily\",0,\"stop\"]", "[\"wave\",\"dily\",0,\"play\"]", "[\"wave\",\"dily\",3,\"stop\"]"}},
        {5, {"[\"wave\",\"dily\",3,\"play\"]"}},
        {6, {"[\"wave\",\"dily\",0,\"play\"]"}},
        {1, {"[\"wave\",\"dily\",0,\"stop\"]", "[\"wave\",\"dily\",0,\"play\"]"}},
    };
    for (const Case& c : cases) {
        plat::journal().enabled = true;
        plat::journal().events.clear();
        call_loader(c.level);
        plat::journal().enabled = false;
        const auto& ev = plat::journal().events;
        EXPECT_TRUE(has_event(ev, "[\"music\",\"stop\"]")) << c.level;
        for (const auto& e : c.expected) EXPECT_TRUE(has_event(ev, e)) << c.level << " " << e;
    }
}

TEST(Sound, WaveListsHoldTheirItemsInOrderWithTheirLoopFlags) {
    GameDir dir;
    start_game(dir);
    ASSERT_EQ(DXWaveList1.size(), 10u);
    EXPECT_FALSE(DXWaveList1.looped(1));
    EXPECT_TRUE(DXWaveList1.looped(3));
    EXPECT_TRUE(DXWaveList1.looped(4));
    EXPECT_EQ(DXWaveList1.item_name(9), "ja_zasah");
}
