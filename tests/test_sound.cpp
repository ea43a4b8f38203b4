// Music and wave rules, through the event journal.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "catalogue.h"
#include "window/env.h"
#include "levels/levels.h"
#include "platform/input.h"
#include "platform/journal.h"
#include "platform/listfile.h"
#include "platform/ogg_pages.h"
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

namespace {

// The `length` a sound definition gives (seconds; a loop is exactly this long).
double defined_length(const std::string& snd) {
    std::istringstream in(read_file(snd));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        double v = 0;
        if (words >> key && key == "layer") break;
        if (key == "length" && words >> v) return v;
    }
    return 0.5;  // the definitions' default
}

std::vector<plat::ListItem> built_list(const std::string& file) {
    return plat::read_list_file(built_game_dir() + "/" + file, "VYSWAV2", false);
}

}  // namespace

// Every looped wave of the built game, decoded by SDL_mixer as the game loads
// it (into a 22050 Hz mono output, so the samples come back unconverted): as
// long as it was built, to the sample, or its seam would drift, and the jump
// from its last sample back to its first no larger than the largest step
// inside it, so it loops without a click.
TEST(Sound, LoopedWavesDecodeToTheirBuiltLengthAndJoinWithoutAClick) {
    testenv::set("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    const std::string assets = source_dir() + "/assets";
    const catalogue::Catalogue cat = catalogue::load(assets + "/catalogue.txt");
    int loops = 0;
    for (const catalogue::WaveList& wl : cat.wavelists) {
        const auto items = built_list(wl.file);
        ASSERT_EQ(items.size(), wl.waves.size()) << wl.file;
        for (size_t i = 0; i < items.size(); ++i) {
            const plat::ListItem& it = items[i];
            if (!it.flag) continue;
            ++loops;
            const std::string label = wl.name + "/" + it.name;
            Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(it.data.data(), int(it.data.size())), 1);
            ASSERT_NE(c, nullptr) << label << ": " << Mix_GetError();
            const auto* s = reinterpret_cast<const Sint16*>(c->abuf);
            const long n = long(c->alen / 2);
            const double seconds = defined_length(assets + "/sounds/" + wl.name + "/" + it.name + ".snd");
            EXPECT_EQ(n, std::lround(seconds * 22050)) << label;
            int step = 0;
            for (long k = 1; k < n; ++k) step = std::max(step, std::abs(s[k] - s[k - 1]));
            ASSERT_GT(n, 1) << label;
            EXPECT_LE(std::abs(s[0] - s[n - 1]), step) << label << ": a step at the seam";
            Mix_FreeChunk(c);
        }
    }
    EXPECT_GE(loops, 10);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A wave's Ogg stream is looked over when its list loads, before the slow
// decoding: a real one passes, every kind of damage is named.
TEST(Sound, DamagedOggStreamsAreFoundBeforeDecoding) {
    const auto items = built_list("data/dil0_zv.dxg");
    ASSERT_FALSE(items.empty());
    const std::string ogg(items[0].data.begin(), items[0].data.end());
    ASSERT_TRUE(plat::is_ogg(items[0].data.data(), items[0].data.size()));
    const size_t last_page = ogg.rfind("OggS");
    ASSERT_GT(last_page, 0u);
    std::string flipped = ogg;
    flipped[(last_page + ogg.size()) / 2] ^= 0x10;
    std::string bad_version = ogg;
    bad_version[4] = 1;
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;  // "" for a whole stream
    } cases[] = {
        {"the whole stream", ogg, ""},
        {"a byte turned over in the last page", flipped, "is damaged"},
        {"cut in the last page", ogg.substr(0, ogg.size() - 10), "ends too early"},
        {"cut in a page's header", ogg.substr(0, last_page + 12), "ends too early"},
        {"without its last page", ogg.substr(0, last_page), "has no end"},
        {"with bytes after the end", ogg + "junk", "bytes follow"},
        {"followed by a second stream", ogg + ogg, "bytes follow"},
        {"an unknown page version", bad_version, "not an Ogg page"},
    };
    for (const Case& c : cases) {
        const std::string got =
            plat::ogg_vorbis_problem(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        if (*c.problem) {
            EXPECT_NE(got.find(c.problem), std::string::npos) << c.what << ": " << got;
        } else {
            EXPECT_EQ(got, "") << c.what;
        }
    }
}
