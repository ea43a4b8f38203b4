// Building wave lists and the music into a game directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/audio.h"
#include "audio/wavefile.h"

namespace fs = std::filesystem;
using namespace audio;

namespace {

void write(const fs::path& p, const std::string& text) {
    // Parent directories are made on demand, so a test can write into a tree that does not exist
    // yet. The temporary stream closes at the end of its statement, so the file is complete before
    // anything reads it or sets its time.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<uint8_t> read_bytes(const fs::path& p) {
    // A file that cannot be opened reads as an empty vector, so a missing output shows up as a
    // failed size or content check.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tiny asset tree: one wave list of a one-shot and a loop, and a short score.
class AudioBuild : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vysadek_audio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        assets = root / "assets";
        write(assets / "catalogue.txt",
              "music data/intro.mp3\n"
              "wavelist t data/t_zv.dxg\n"
              "wave 0 bang once\n"
              "wave 1 hum loop\n");
        write(assets / "sounds/t/bang.snd", "length 0.2\nlayer\nwave noise\nenv 0 0.1 0 0\n");
        write(assets / "sounds/t/hum.snd", "length 1\nlayer\nwave saw\nfreq 55\nlowpass 300\n");
        write(assets / "music/score.txt",
              "tempo 150\ninstrument b\n wave square\npattern p\n b a2 . c3 . e3 . a3 -\nsong\n p\n");
        cat = catalogue::load((assets / "catalogue.txt").string());
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs a whole build into a directory under root and returns its exit code, 0 for success.
    // Standard error is captured even when the caller passes no err, and tool_path keeps its
    // default.
    int build(const std::string& out, bool strict, std::string* err = nullptr) {
        Options o;
        o.assets_dir = assets.string();
        o.out_dir = (root / out).string();
        o.strict = strict;
        ::testing::internal::CaptureStderr();
        int rc = build_all(cat, o);
        std::string e = ::testing::internal::GetCapturedStderr();
        if (err) *err = e;
        return rc;
    }
    fs::path list(const std::string& out = "game") { return root / out / "data/t_zv.dxg"; }

    fs::path root, assets;
    catalogue::Catalogue cat;
};

}  // namespace

TEST_F(AudioBuild, WaveListHoldsEveryWaveInOrder) {
    // ASSERT stops the test here, since the checks below index into files that a failed build
    // would not have made.
    ASSERT_EQ(build("game", true), 0);
    auto items = read_wave_list(read_bytes(list()));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "bang");
    EXPECT_FALSE(items[0].looped);
    EXPECT_EQ(items[1].name, "hum");
    EXPECT_TRUE(items[1].looped);
    for (const auto& it : items) {
        ASSERT_GE(it.data.size(), 4u);
        // "OggS" opens every Ogg page, so these four bytes show that the wave was stored
        // compressed.
        EXPECT_EQ(std::string(it.data.begin(), it.data.begin() + 4), "OggS") << it.name;
        int rate = 0;
        auto pcm = item_samples(it.data, &rate);
        EXPECT_EQ(rate, 22050);
        EXPECT_FALSE(pcm.empty());
    }
    // Exactly as long as built: a loop of one second is 22050 samples.
    EXPECT_EQ(item_samples(items[1].data).size(), 22050u);
    auto mp3 = read_bytes(root / "game/data/intro.mp3");
    ASSERT_GT(mp3.size(), 1000u);
    // An MPEG audio frame starts with eight set bits, so the file begins with sound data and not
    // with a tag.
    EXPECT_EQ(mp3[0], 0xFF);
}

TEST_F(AudioBuild, AWaveThatVorbisWouldNotShrinkStaysWav) {
    // Ten milliseconds: 484 bytes as WAV, several kilobytes of Vorbis headers.
    write(assets / "sounds/t/bang.snd", "length 0.01\nlayer\nwave noise\nenv 0 0.005 0 0\n");
    ASSERT_EQ(build("game", true), 0);
    auto items = read_wave_list(read_bytes(list()));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::string(items[0].data.begin(), items[0].data.begin() + 4), "RIFF");
    // 0.01 s at 22050 Hz is 220.5 samples, and the half sample counts as a whole one.
    EXPECT_EQ(item_samples(items[0].data).size(), 221u);
    // The format is chosen for each wave, not for the list: the longer hum beside it is still
    // Vorbis.
    EXPECT_EQ(std::string(items[1].data.begin(), items[1].data.begin() + 4), "OggS");
}

TEST_F(AudioBuild, SameSourcesGiveSameBytes) {
    ASSERT_EQ(build("a", true), 0);
    ASSERT_EQ(build("b", true), 0);
    // The bang is made of noise and an Ogg stream carries a serial number, so equal bytes require
    // both to come out the same in every build.
    EXPECT_EQ(read_bytes(list("a")), read_bytes(list("b")));
    EXPECT_EQ(read_bytes(root / "a/data/intro.mp3"), read_bytes(root / "b/data/intro.mp3"));
}

TEST_F(AudioBuild, RebuildsOnlyWhatIsOutOfDate) {
    ASSERT_EQ(build("game", true), 0);
    // Mark the outputs newer than every source: a build must leave them be.
    auto later = fs::last_write_time(assets / "catalogue.txt") + std::chrono::hours(1);
    // The length is given because the literal contains a zero byte, where a plain conversion would
    // stop: 7 characters, the zero and 5 more make 13. The header is the current one but the body
    // is no real list, so a rebuild cannot go unnoticed.
    const std::string stale("VYSWAV2\0stale", 13);
    write(list(), stale);
    // The time is set after the write, because writing would renew it.
    fs::last_write_time(list(), later);
    ASSERT_EQ(build("game", true), 0);
    EXPECT_EQ(read_bytes(list()), std::vector<uint8_t>(stale.begin(), stale.end()));
    // A list of the version before is made again, however new.
    write(list(), std::string("VYSWAV1\0stale", 13));
    fs::last_write_time(list(), later);
    ASSERT_EQ(build("game", true), 0);
    // Two readable items prove that the stale bytes were replaced.
    EXPECT_EQ(read_wave_list(read_bytes(list())).size(), 2u);
    // The stale list is put back so that the next check cannot pass on the result of the rebuild
    // just made.
    write(list(), stale);
    fs::last_write_time(list(), later);
    // A source edited after the output brings the rebuild.
    fs::last_write_time(assets / "sounds/t/hum.snd", later + std::chrono::hours(1));
    ASSERT_EQ(build("game", true), 0);
    EXPECT_EQ(read_wave_list(read_bytes(list())).size(), 2u);
}

TEST_F(AudioBuild, ANewerToolRebuildsEverything) {
    ASSERT_EQ(build("game", true), 0);
    fs::path tool = root / "tool";
    write(tool, "");
    // The tool is dated an hour after the list. The outputs overwritten below are newer than their
    // sources, yet still older than the tool.
    fs::last_write_time(tool, fs::last_write_time(list()) + std::chrono::hours(1));
    write(list(), "stale");
    write(root / "game/data/intro.mp3", "stale");
    // The options are filled in by hand because the build helper does not set tool_path.
    Options o;
    o.assets_dir = assets.string();
    o.out_dir = (root / "game").string();
    o.tool_path = tool.string();
    ASSERT_EQ(build_all(cat, o), 0);
    EXPECT_EQ(read_wave_list(read_bytes(list())).size(), 2u);
    // The stale text is 5 bytes long, so a size above 100 means the music was encoded again.
    EXPECT_GT(read_bytes(root / "game/data/intro.mp3").size(), 100u);
}

TEST_F(AudioBuild, StrictModeNamesTheMissingSound) {
    fs::remove(assets / "sounds/t/hum.snd");
    std::string err;
    EXPECT_EQ(build("game", true, &err), 1);
    EXPECT_NE(err.find((assets / "sounds/t/hum.snd").string()), std::string::npos) << err;
    // The output directory was empty before, so this shows that a failed strict build leaves no
    // partial list behind.
    EXPECT_FALSE(fs::exists(list()));
}

TEST_F(AudioBuild, StrictModeNamesTheMissingScore) {
    fs::remove(assets / "music/score.txt");
    std::string err;
    EXPECT_EQ(build("game", true, &err), 1);
    EXPECT_NE(err.find("score.txt"), std::string::npos) << err;
}

TEST_F(AudioBuild, MissingSoundsBecomePlaceholdersWithOneWarning) {
    fs::remove(assets / "sounds/t/hum.snd");
    fs::remove(assets / "sounds/t/bang.snd");
    std::string err;
    ASSERT_EQ(build("game", false, &err), 0);
    // Counting newlines counts messages: two missing sounds of one list must share a single line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("t:"), std::string::npos) << err;
    auto items = read_wave_list(read_bytes(list()));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[1].looped);  // the flag still comes from the catalogue
    // A placeholder still has to decode to some samples, so the list stays playable.
    EXPECT_FALSE(item_samples(items[1].data).empty());
}

TEST_F(AudioBuild, BadDefinitionFailsNamingFileAndLine) {
    // The misspelt wave type is on the third line of the definition, which is the 3 expected in
    // the message.
    write(assets / "sounds/t/bang.snd", "length 0.2\nlayer\nwave noize\n");
    std::string err;
    // Even without strict mode this fails: a missing sound may be replaced, a malformed one may
    // not.
    EXPECT_EQ(build("game", false, &err), 1);
    EXPECT_NE(err.find("bang.snd:3:"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(WaveListFile, ReadsBackWhatWasWrittenAndRejectsDamage) {
    // The second item has an empty name and no samples, which covers both zero lengths.
    std::vector<WaveItem> items{{"a", false, make_wav({1, -2, 3})}, {"", true, make_wav({})}};
    auto bytes = make_wave_list(items);
    auto back = read_wave_list(bytes);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "a");
    EXPECT_EQ(item_samples(back[0].data), (std::vector<int16_t>{1, -2, 3}));
    EXPECT_TRUE(back[1].looped);
    // The sum is 12 + 58 + 51 = 121 bytes. Three 16-bit samples add 6 bytes to the 44-byte WAV
    // header, and the empty name adds nothing beyond its 2-byte field.
    EXPECT_EQ(bytes.size(), 8 + 4 + (2 + 1 + 1 + 4 + 44 + 6) + (2 + 0 + 1 + 4 + 44));

    // Each kind of damage is done to a fresh copy, so every rejection has just one cause.
    auto truncated = bytes;
    truncated.pop_back();
    EXPECT_THROW(read_wave_list(truncated), std::runtime_error);
    auto bad_magic = bytes;
    bad_magic[6] = '1';  // the version that held WAV only
    EXPECT_THROW(read_wave_list(bad_magic), std::runtime_error);
    auto bad_flag = bytes;
    // Offset 15 skips the 12 bytes before the first item, its 2-byte name field and the one-letter
    // name, and lands on the loop flag. 7 is neither of the flag's two values.
    bad_flag[8 + 4 + 2 + 1] = 7;
    EXPECT_THROW(read_wave_list(bad_flag), std::runtime_error);
}
