// Music and wave rules, through the event journal.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/sound_decode.h"
#include "catalogue.h"
#include "window/env.h"
#include "levels/levels.h"
#include "platform/input.h"
#include "platform/journal.h"
#include "platform/listfile.h"
#include "formats/ogg_pages.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "formats/wave_check.h"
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

namespace {

std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(uint32_t v) { return {char(v), char(v >> 8)}; }

// A wave list file of the data tool's kind.
std::string wave_list_file(const std::vector<plat::ListItem>& items) {
    std::string s("VYSWAV2\0", 8);
    s += le32(uint32_t(items.size()));
    for (const plat::ListItem& it : items)
        s += le16(uint32_t(it.name.size())) + it.name + char(it.flag) + le32(uint32_t(it.data.size())) +
             std::string(it.data.begin(), it.data.end());
    return s;
}

std::string item_bytes(const plat::ListItem& it) { return std::string(it.data.begin(), it.data.end()); }

// Every page's checksum made right again after an edit: what a crafted
// stream does, so that only the new checks can find it.
std::string with_right_checksums(std::string ogg) {
    for (size_t pos = 0; pos + 27 <= ogg.size();) {
        const size_t segments = uint8_t(ogg[pos + 26]);
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += uint8_t(ogg[pos + 27 + i]);
        std::fill_n(&ogg[pos + 22], 4, '\0');
        uint32_t crc = 0;
        for (size_t i = 0; i < length; ++i) {
            crc ^= uint32_t(uint8_t(ogg[pos + i])) << 24;
            for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
        }
        ogg.replace(pos + 22, 4, le32(crc));
        pos += length;
    }
    return ogg;
}

// The stream with `bytes` written at `at` (counted from the start of the
// packet that begins with `packet`), its checksums right.
std::string edited(const std::string& ogg, const std::string& packet, size_t at, const std::string& bytes) {
    std::string s = ogg;
    const size_t start = s.find(packet);
    EXPECT_NE(start, std::string::npos) << "no packet " << packet.substr(1);
    s.replace(start + at, bytes.size(), bytes);
    return with_right_checksums(s);
}

// A WAV file of n silent samples with the given format fields; `claimed`
// replaces its data chunk's length.
std::string wav_file(int n, uint32_t rate = 22050, uint16_t channels = 1, uint16_t bits = 16,
                     int64_t claimed = -1) {
    const uint32_t align = channels * bits / 8;
    const std::string fmt = "fmt " + le32(16) + le16(1) + le16(channels) + le32(rate) + le32(rate * align) +
                            le16(align) + le16(bits);
    const std::string pcm(size_t(n) * align, '\0');
    const std::string data = "data" + le32(claimed < 0 ? uint32_t(pcm.size()) : uint32_t(claimed)) + pcm;
    return "RIFF" + le32(uint32_t(4 + fmt.size() + data.size())) + "WAVE" + fmt + data;
}

std::string ogg_problem(const std::string& s) {
    return plat::ogg_vorbis_problem(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace

// A stream's headers are read before it is decoded: one channel at 22050 Hz,
// block sizes Vorbis knows, a setup header whose every codebook, floor,
// residue, mapping and mode the decoder can work from without dividing by
// zero or reserving far more than a sound needs, and a length its packets
// and bytes can hold. Each edit keeps the pages' checksums right.
TEST(Sound, OggStreamsAreHeldToTheirHeadersBeforeDecoding) {
    for (const char* list : {"data/dil0_zv.dxg", "data/dil1_zv.dxg", "data/dil2_zv.dxg", "data/dil3_zv.dxg",
                             "data/dil6_zv.dxg"})
        for (const plat::ListItem& it : built_list(list))
            EXPECT_EQ(plat::ogg_vorbis_problem(it.data.data(), it.data.size()), "") << list << " " << it.name;

    const std::string ogg = item_bytes(built_list("data/dil0_zv.dxg")[0]);
    const std::string ident("\x01vorbis", 7), setup("\x05vorbis", 7);
    const size_t last = ogg.rfind("OggS");
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"at 8 Hz", edited(ogg, ident, 12, le32(8)), "it is at 8 Hz, not 22050 Hz"},
        {"at 1 Hz", edited(ogg, ident, 12, le32(1)), "at 1 Hz"},
        {"at 44100 Hz", edited(ogg, ident, 12, le32(44100)), "at 44100 Hz"},
        {"in stereo", edited(ogg, ident, 11, "\x02"), "2 channels"},
        {"with no channel", edited(ogg, ident, 11, std::string(1, '\0')), "0 channels"},
        {"of another version", edited(ogg, ident, 7, le32(1)), "version 1"},
        {"with a long block shorter than the short one", edited(ogg, ident, 28, "\x89"), "block sizes"},
        {"with blocks of 2^14", edited(ogg, ident, 28, "\xe9"), "block sizes"},
        {"without the identification's framing bit", edited(ogg, ident, 29, std::string(1, '\0')), "framing bit"},
        // The first codebook's fields sit at whole bytes: its sync after
        // the count, then 16 bits of dimensions, 24 of entries.
        {"a codebook of no dimensions", edited(ogg, setup, 11, le16(0)), "codebook 0 has no dimensions"},
        {"a codebook of 2^24 - 1 entries", edited(ogg, setup, 13, "\xff\xff\xff"), "16777215 entries"},
        {"a codebook of no entries", edited(ogg, setup, 13, std::string(3, '\0')), "0 entries"},
        {"a codebook out of sync", edited(ogg, setup, 8, "BCW"), "codebook 0 is damaged"},
        {"more codebooks than the header holds", edited(ogg, setup, 7, "\xff"), ""},
        {"a last page claiming 2^40 samples", edited(ogg, ogg.substr(last, 6), 6, le32(0) + le32(256)),
         "cannot hold"},
        {"a last page without a position", edited(ogg, ogg.substr(last, 6), 6, std::string(8, '\xff')),
         "claims -1 samples"},
    };
    for (const Case& c : cases) {
        const std::string got = ogg_problem(c.bytes);
        EXPECT_NE(got, "") << c.what;
        EXPECT_NE(got.find(c.problem), std::string::npos) << c.what << ": " << got;
    }
    // A stream whose packets each say "a long block of silence" (a byte
    // each, and a byte of lacing) holds 512 samples for every two bytes: it
    // is refused by its length, however its last page reads.
    std::string silent = ogg.substr(0, ogg.find("OggS", ogg.find(setup)));
    const int pages = 20;
    for (int p = 0; p < pages; ++p) {
        const bool end = p == pages - 1;
        silent += "OggS" + std::string(1, '\0') + char(end ? 4 : 0) + le32(end ? pages * 255 * 512 : 0) +
                  le32(0) + ogg.substr(14, 4) + le32(uint32_t(3 + p)) + le32(0) + char(255) +
                  std::string(255, '\1') + std::string(255, '\0');
    }
    silent = with_right_checksums(silent);
    EXPECT_NE(ogg_problem(silent).find("more than 64 for each"), std::string::npos) << ogg_problem(silent);
}

// A WAV item's headers, read before anything is decoded or reserved for it.
TEST(Sound, WavItemsAreHeldToTheirHeadersBeforeDecoding) {
    std::string riff_lies = wav_file(10);
    riff_lies.replace(4, 4, le32(1000));
    // A chunk's name reaches the message only when it is printable.
    std::string unnamed = wav_file(10);
    unnamed.insert(12, std::string("\x1b]0;", 4) + le32(999));
    unnamed.replace(4, 4, le32(uint32_t(unnamed.size() - 8)));
    std::string data_first = "RIFF" + le32(4 + 8 + 20 + 8 + 16) + "WAVE" + "data" + le32(20) +
                             std::string(20, '\0') + wav_file(0).substr(12, 24);
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;  // "" for a sound the game takes
    } cases[] = {
        {"a plain one", wav_file(100), ""},
        {"at 1 Hz", wav_file(100, 1), "at 1 Hz, not 22050 Hz"},
        {"at 44100 Hz", wav_file(100, 44100), "at 44100 Hz"},
        {"in stereo", wav_file(100, 22050, 2), "2 channels"},
        {"of 8-bit samples", wav_file(100, 22050, 1, 8), "8-bit samples"},
        {"a data chunk claiming 4 GB", wav_file(100, 22050, 1, 16, 0xFFFFFFFF), "claims 4294967295 bytes"},
        {"a data chunk claiming a byte more", wav_file(100, 22050, 1, 16, 201), "claims 201 bytes"},
        {"a chunk named by control characters claiming more", unnamed, "its chunk at byte 12 claims 999 bytes"},
        {"a RIFF header claiming more", riff_lies, "its RIFF header claims 1000 bytes"},
        {"the data before the format", data_first, "before its format"},
        {"no samples", wav_file(0), "no samples"},
        {"cut in its format", wav_file(10).substr(0, 30), ""},
    };
    for (const Case& c : cases) {
        const std::string got = plat::wav_problem(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        if (std::string(c.what) == "cut in its format") {
            EXPECT_NE(got, "") << c.what;
        } else if (*c.problem) {
            EXPECT_NE(got.find(c.problem), std::string::npos) << c.what << ": " << got;
        } else {
            EXPECT_EQ(got, "") << c.what;
        }
    }
}

// The damaged lists played in a window under SDL's dummy drivers, where the
// sounds are decoded (a headless run never decodes them): each ends the run
// with one line naming the list and the sound, status 1, before a sound is
// decoded. Before, the crafted setup header killed the run with SIGFPE in the
// decoder on the conversion thread (status 136), and a stream or a WAV
// claiming 1 or 8 Hz grew the run by gigabytes as the mixer resampled it.
TEST(Sound, DamagedSoundsEndAWindowRunWithOneLineNamingTheListAndTheSound) {
#ifdef _WIN32
    GTEST_SKIP() << "the program itself is played under Wine by scripts/windows/test.sh";
#endif
    const std::string fixtures = source_dir() + "/tests/fixtures/sound/";
    auto dil0 = built_list("data/dil0_zv.dxg");
    auto replaced = [&](const std::string& bytes) {
        auto items = dil0;
        items[0].data.assign(bytes.begin(), bytes.end());
        return wave_list_file(items);
    };
    const std::string ogg = item_bytes(dil0[0]);
    struct Case {
        const char* what;
        const char* file;
        std::string content;
        const char* message;
    } cases[] = {
        {"a setup header with six bits turned over", "data/dil1_zv.dxg",
         read_file(fixtures + "crafted-setup_dil1_zv.dxg"),
         "sound 'prales' is damaged: codebook 16's code lengths do not make a whole tree"},
        {"a stream claiming 1 Hz", "data/dil0_zv.dxg", read_file(fixtures + "one-hertz_dil0_zv.dxg"),
         "sound 'kroky' is damaged: it is at 1 Hz, not 22050 Hz"},
        {"a stream claiming 8 Hz", "data/dil0_zv.dxg", replaced(edited(ogg, "\x01vorbis", 12, le32(8))),
         "sound 'kroky' is damaged: it is at 8 Hz, not 22050 Hz"},
        {"a WAV at 1 Hz", "data/dil0_zv.dxg", replaced(wav_file(4000, 1)),
         "sound 'kroky' is damaged: it is at 1 Hz, not 22050 Hz"},
        {"a WAV whose data claim 4 GB", "data/dil0_zv.dxg", replaced(wav_file(4000, 22050, 1, 16, 0xFFFFFFFF)),
         "sound 'kroky' is damaged: its data chunk at byte 36 claims 4294967295 bytes, more than the 8000 left"},
    };
    const std::string log = testing::TempDir() + "vysadek-damaged-sound.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        const std::string path = dir.path + "/" + c.file;
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary) << c.content;
        const int status = run_program("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " +
                                       std::string(VYSADEK_BINARY) + " --game-dir " + dir.path +
                                       " --windowed --ticks 100 >" + log + " 2>&1");
        const std::string out = read_file(log);
        EXPECT_EQ(status, 1) << out;
        EXPECT_EQ(out, "vysadek: " + path + ": " + c.message + "\n");
    }
}

// What the sound decoder's fuzz target found stays mended: each input taken
// the whole way, the list's checks and then the mixer's decoder.
TEST(Sound, DecodeFuzzFindingsStayMended) {
    const std::filesystem::path dir = std::filesystem::path(source_dir()) / "fuzz" / "regressions" / "sound_decode";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int inputs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(e.path().string());
        const std::string d = read_file(e.path().string());
        fuzz::sound_decode(reinterpret_cast<const uint8_t*>(d.data()), d.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
    plat::stop_audio();
}
