// Damaged data files, odd arguments and failing writes: each gives one clear
// line naming the file, or the game plays on, never an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL_mixer.h>
#include <zstd.h>

#include "../fuzz/readers.h"
#include "levels/levels.h"
#include "platform/bitmap.h"
#include "platform/error.h"
#include "formats/picture_format.h"
#include "platform/progress.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::string tmp(const std::string& name) {
    return (fs::temp_directory_path() / ("vysadek-sturdy-" + std::to_string(::getpid()) + "-" + name)).string();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string le32(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string le16(uint32_t v) { return {char(v), char(v >> 8)}; }

// A list file of the data tool's kind.
std::string list_file(const char* magic, const std::vector<std::pair<std::string, std::string>>& items,
                      bool has_key) {
    std::string s(magic, 7);
    s += '\0';
    s += le32(uint32_t(items.size()));
    for (const auto& [name, data] : items) {
        s += le16(uint32_t(name.size())) + name + '\0';
        if (has_key) s += std::string(3, '\0');
        s += le32(uint32_t(data.size())) + data;
    }
    return s;
}

// A picture list item's data: its size, the codec (zstd), the pixels'
// checksum, then packed pixels.
std::string picture(uint32_t w, uint32_t h, const std::string& pixels, char codec = 0) {
    std::string packed(ZSTD_compressBound(pixels.size()), '\0');
    packed.resize(ZSTD_compress(packed.data(), packed.size(), pixels.data(), pixels.size(), 1));
    return le32(w) + le32(h) + codec + le32(plat::picture_crc32(pixels.data(), pixels.size())) + packed;
}

// The built list with one byte in the middle of picture `name`'s packed
// pixels turned over: its size still reads right.
std::string with_damaged_picture(const std::string& list, const std::string& name) {
    std::string d = read_file(built_game_dir() + "/" + list);
    const size_t at = d.find(le16(uint32_t(name.size())) + name);
    const size_t data = at + 2 + name.size() + 4;  // the flag and key, then the length
    const uint32_t len = uint8_t(d[data]) | uint8_t(d[data + 1]) << 8 | uint8_t(d[data + 2]) << 16;
    d[data + 4 + plat::picture_header_size + (len - plat::picture_header_size) / 2] ^= 0x55;
    return d;
}

// The built list with a small zstd picture's frame stored again without its
// checksum (the flag cleared), its pixels as they are, one bit of them
// flipped: the frame unpacks, to another pixel.
std::string with_unchecked_zstd_picture(const std::string& list, const std::string& name) {
    std::string d = read_file(built_game_dir() + "/" + list);
    const size_t at = d.find(le16(uint32_t(name.size())) + name);
    const size_t data = at + 2 + name.size() + 4;
    const uint32_t len = uint8_t(d[data]) | uint8_t(d[data + 1]) << 8 | uint8_t(d[data + 2]) << 16;
    const size_t packed = data + 4 + plat::picture_header_size;
    EXPECT_EQ(d[data + 4 + 8], char(plat::PictureCodec::zstd)) << name;
    std::string pixels(ZSTD_getFrameContentSize(d.data() + packed, len - plat::picture_header_size), '\0');
    EXPECT_EQ(ZSTD_decompress(pixels.data(), pixels.size(), d.data() + packed, len - plat::picture_header_size),
              pixels.size());
    pixels[pixels.size() / 2] ^= 0x10;
    const std::string frame = std::string("\x28\xb5\x2f\xfd\xa0", 5) + le32(uint32_t(pixels.size())) +
                              le32(uint32_t(pixels.size()) << 3 | 1).substr(0, 3) + pixels;
    d.replace(packed, len - plat::picture_header_size, frame);
    d.replace(data, 4, le32(uint32_t(plat::picture_header_size + frame.size())));
    return d;
}

// The built wave list with one byte in the middle of its first sound's Ogg
// stream turned over: the list itself still reads right.
std::string with_damaged_sound(const std::string& list) {
    std::string d = read_file(built_game_dir() + "/" + list);
    const size_t name = uint8_t(d[12]) | uint8_t(d[13]) << 8;
    const size_t data = 12 + 2 + name + 1;  // the count, the name, the looped flag
    const uint32_t len = uint8_t(d[data]) | uint8_t(d[data + 1]) << 8 | uint8_t(d[data + 2]) << 16;
    d[data + 4 + len / 2] ^= 0x55;
    return d;
}

// A 16-bit mono WAV of n silent samples.
std::string wav(int n) {
    std::string fmt = "fmt " + le32(16) + le16(1) + le16(1) + le32(22050) + le32(44100) + le16(2) + le16(16);
    std::string data = "data" + le32(uint32_t(n * 2)) + std::string(size_t(n) * 2, '\0');
    return "RIFF" + le32(uint32_t(4 + fmt.size() + data.size())) + "WAVE" + fmt + data;
}

// A BMP header claiming w x h pixels (8-bit, run-length packed) and a few
// bytes of data.
std::string bmp(int32_t w, int32_t h, uint32_t compression = 1) {
    std::string info = le32(40) + le32(uint32_t(w)) + le32(uint32_t(h)) + le16(1) + le16(8) +
                       le32(compression) + le32(0) + le32(2835) + le32(2835) + le32(2) + le32(0);
    std::string palette = std::string(4, '\0') + std::string(3, '\xff') + '\0';
    std::string pixels = std::string("\x02\x01\x00\x01", 4);  // two white pixels, end of picture
    std::string head = "BM" + le32(uint32_t(14 + info.size() + palette.size() + pixels.size())) + le32(0) +
                       le32(uint32_t(14 + info.size() + palette.size()));
    return head + info + palette + pixels;
}

// Gives the game folder a levely/ of its own, so one map can be replaced.
void own_levely(const GameDir& dir) {
    fs::remove(dir.path + "/levely");
    fs::create_directory(dir.path + "/levely");
    for (const auto& e : fs::directory_iterator(built_game_dir() + "/levely"))
        fs::create_symlink(e.path(), dir.path + "/levely/" + e.path().filename().string());
}

int run_game(const GameDir& dir, const std::string& args, const std::string& log) {
    return run_program("timeout 120 " + std::string(VYSADEK_BINARY) + " --game-dir " + dir.path + " " + args +
                       " >" + log + " 2>&1");
}

}  // namespace

TEST(Sturdy, EveryDamagedDataFileIsNamedOnOneLineAndEndsTheRun) {
    // A mixture: frame sync bytes after garbage, which is not music.
    std::string not_music(3000, 'x');
    for (int i = 0; i < 40; ++i) not_music += std::string("\xff\xfb\x90\x64", 4) + std::string(413, '\0');
    struct Case {
        const char* file;     // below the game folder
        std::string content;  // "<dir>" makes it a folder
        const char* args;
        const char* message;  // besides the file's name
    } cases[] = {
        {"data/zelvan.dat", "<dir>", "", "not a file"},
        {"data/dil0_zv.dxg", "<dir>", "", "not a file"},
        {"data/intro.mp3", "<dir>", "", "not a file"},
        {"data/zbrane.dat", list_file("VYSPIC3", {}, true), "", "no items"},
        {"data/zbrane.dat", list_file("VYSPIC2", {{"x", "junk"}}, true), "", "not a list file"},
        {"data/zbrane.dat", list_file("VYSPIC3", {{"x", "junk"}}, true), "", "has no size"},
        {"data/zbrane.dat", list_file("VYSPIC3", {{"x", picture(20000, 1, "")}}, true), "", "20000 x 1"},
        {"data/zbrane.dat", list_file("VYSPIC3", {{"x", picture(2, 2, "abc")}}, true), "", "do not fill 2 x 2"},
        {"data/zbrane.dat", list_file("VYSPIC3", {{"x", le32(1) + le32(1) + '\0' + le32(0) + "junk"}}, true), "", "do not fill"},
        {"data/zbrane.dat", list_file("VYSPIC3", {{"x", picture(2, 2, "abcdefghijklmnop", 7)}}, true), "",
         "picture 'x' is packed in a way this game does not know (codec 7)"},
        // Found when the title is first drawn, not when the list is read.
        {"data/zelvan.dat", with_damaged_picture("data/zelvan.dat", "demo"), "", "'demo' is damaged"},
        {"data/zelvan.dat", list_file("VYSPIC3", {}, true).substr(0, 10), "", "ends too early"},
        {"data/zbrane.dat", std::string("VYSPIC3\0\xff\xff\xff\x7f", 12), "", "ends too early"},
        {"data/dil0_zv.dxg", list_file("VYSWAV2", {{"a", wav(10)}, {"b", "RIFF...."}}, false), "",
         "not a WAV"},
        // Found when the list loads, before the sound is decoded.
        {"data/dil0_zv.dxg", with_damaged_sound("data/dil0_zv.dxg"), "", "sound 'kroky' is damaged"},
        {"data/dil0_zv.dxg", list_file("VYSWAV1", {{"a", wav(10)}}, false), "", "not a list file"},
        {"data/intro.mp3", not_music, "", "no music"},
        {"levely/poz1.bmp", bmp(1, 1), "", "1 x 1"},
        {"levely/poz1.bmp", bmp(20000, 20000), "", "20000 x 20000"},
        {"levely/poz1.bmp", "BM", "", "not a BMP"},
        {"levely/poz4_1.bmp", bmp(1024, -768, 0), "--level 4", "cut short"},
        // 16384 x 16384 in a 26-byte item whose frame claims 1 GiB: refused
        // when the list loads, before anything is reserved for it.
        {"data/zbrane.dat",
         list_file("VYSPIC3", {{"huge", le32(16384) + le32(16384) + std::string(5, '\0') + std::string("\x28\xb5\x2f\xfd\x84\0\0\0\x40\0\0\0\0", 13)}}, true),
         "", "picture 'huge' claims 16384 x 16384 pixels"},
        {"data/al2.dat", "garbage, not a list", "--level 2", "not a list file"},
        // A name that would send the terminal an order is not said.
        {"data/zbrane.dat", list_file("VYSPIC3", {{"x\x1b]0;owned\x07", picture(2, 2, "")}}, true), "",
         "item 1 has no name of plain text"},
        {"data/dil0_zv.dxg", list_file("VYSWAV2", {{"", wav(10)}}, false), "", "item 1 has no name of plain text"},
        // A snowflake of the sixth mission, found when first drawn.
        {"data/al6.dat", with_unchecked_zstd_picture("data/al6.dat", "vlocka"), "--level 6 --ticks 50",
         "picture 'vlocka' is damaged (its pixels do not match their checksum)"},
    };
    const std::string log = tmp("damaged.log");
    for (const Case& c : cases) {
        GameDir dir("1\r\n");
        own_levely(dir);
        const std::string path = dir.path + "/" + c.file;
        fs::remove(path);
        if (c.content == "<dir>") fs::create_directory(path);
        else write_file(path, c.content);
        EXPECT_EQ(run_game(dir, std::string("--headless --ticks 5 ") + c.args, log), 1) << c.file;
        const std::string out = read_file(log);
        EXPECT_NE(out.find(c.file), std::string::npos) << c.file << ": " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.file << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << c.file;
        EXPECT_EQ(dir.read_progress(), "1\r\n") << c.file;  // a level that never started opens nothing
    }
}

TEST(Sturdy, FailingWritesOfTheRunnerEndItWithStatusOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    GameDir dir;
    const std::string log = tmp("full.log");
    for (const char* args : {"--trace /dev/full", "--screenshot 2:/dev/full", "--record /dev/full"}) {
        EXPECT_EQ(run_game(dir, std::string("--headless --ticks 3 ") + args, log), 1) << args;
        EXPECT_NE(read_file(log).find("/dev/full"), std::string::npos) << args << ": " << read_file(log);
    }
}

TEST(Sturdy, WithoutADisplayAWindowIsRefusedClearly) {
    GameDir dir;
    const std::string log = tmp("nodisplay.log");
    int status = run_program("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 " +
                             std::string(VYSADEK_BINARY) + " --game-dir " + dir.path + " --windowed >" + log +
                             " 2>&1");
    EXPECT_EQ(status, 1) << read_file(log);
    EXPECT_NE(read_file(log).find("display"), std::string::npos) << read_file(log);
}

TEST(Sturdy, AProgressFileThatCannotBeWrittenNeverEndsTheGame) {
    GameDir dir("1\r\n");
    start_game(dir);
    // A progress file whose name is as long as a name may be: no temporary
    // file can be made beside it, even by root.
    const std::string kept = dir.path + "/data/" + std::string(255, 'p');
    write_file(kept, "1\r\n");
    plat::progress_in_file(kept);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(call_loader(2));
    EXPECT_NO_THROW(call_loader(3));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.level, 3);
    EXPECT_EQ(game.levels_open, 3);  // open for this session
    EXPECT_EQ(read_file(kept), "1\r\n");
    size_t first = said.find("progress is not saved");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("progress is not saved", first + 1), std::string::npos) << said;  // said once
}

TEST(Sturdy, ProgressIsRaisedOnlyOnceTheLevelHasLoaded) {
    for (const char* file : {"data/al3.dat", "data/poz3.dat", "data/dil3_zv.dxg"}) {
        GameDir dir("2\r\n");
        start_game(dir);
        fs::remove(dir.path + "/" + file);
        write_file(dir.path + "/" + file, "damaged");
        EXPECT_THROW(call_loader(3), plat::Error) << file;
        EXPECT_EQ(dir.read_progress(), "2\r\n") << file;
        EXPECT_EQ(game.levels_open, 2) << file;
    }
}

TEST(Sturdy, ABadWaveLeavesTheListAsItWasAndFreesWhatWasDecoded) {
    // Real decoding into a silent output; a leak of the sounds decoded before
    // the bad one shows in the sanitized build.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat::start_audio();
    ASSERT_TRUE(plat::audio_active());
    {
        auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
        plat::WaveList list("test");
        list.load_bytes(bytes(list_file("VYSWAV2", {{"keep", wav(50)}}, false)), "good.dxg");
        const std::string broken = "RIFF" + le32(20) + "WAVE" + "fmt " + le32(99) + "zz";
        EXPECT_THROW(list.load_bytes(bytes(list_file("VYSWAV2", {{"a", wav(100)}, {"b", wav(200)}, {"c", broken}},
                                                     false)),
                                     "bad.dxg"),
                     plat::Error);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.item_name(0), "keep");
        list.play(0);
    }
    plat::stop_audio();
}

TEST(Sturdy, SoundsUsedOrDroppedWhileStillBeingConvertedAreSafe) {
    // Sounds are made ready on a worker thread: using the last one at once
    // waits for it; replacing the list, or closing the device, mid-way ends
    // the conversion cleanly (the sanitized build checks the memory).
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 40; ++i) many.push_back({"s" + std::to_string(i), wav(20000)});
    const auto list_bytes = bytes(list_file("VYSWAV2", many, false));
    plat::start_audio();
    ASSERT_TRUE(plat::audio_active());
    {
        plat::WaveList list("test");
        list.load_bytes(list_bytes, "many.dxg");
        list.set_volume(39, -1000);
        list.play(39);
        list.stop(39);
        list.load_bytes(list_bytes, "again.dxg");  // replaced while converting
        list.play(0);
        list.load_bytes(list_bytes, "third.dxg");
        plat::stop_audio();  // closed while converting
        list.play(39);       // silent now, and no wait
        EXPECT_EQ(list.size(), 40u);
    }
}

TEST(Sturdy, ARestartedLoopFadesItsOldCopyOutAndStopEndsBoth) {
    // Cutting the old copy mid-wave clicked; it fades out under the new one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat::start_audio();
    ASSERT_TRUE(plat::audio_active());
    std::string file = list_file("VYSWAV2", {{"loop", wav(20000)}}, false);
    file[8 + 4 + 2 + 4] = 1;  // the looped flag
    auto count = [](Mix_Fading state) {
        int n = 0;
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            n += Mix_Playing(ch) && Mix_FadingChannel(ch) == state;
        return n;
    };
    {
        plat::WaveList list("test");
        list.load_bytes(std::vector<uint8_t>(file.begin(), file.end()), "loop.dxg");
        ASSERT_TRUE(list.looped(0));
        // Copies already playing are paused before each restart, so no fade
        // can end while the test looks (a fade of 10 ms is shorter than
        // one mixing period).
        list.play(0);
        Mix_Pause(-1);
        list.play(0);
        EXPECT_EQ(count(MIX_NO_FADING), 1);
        EXPECT_EQ(count(MIX_FADING_OUT), 1);
        Mix_Pause(-1);
        list.play(0);  // the one fading goes on fading; the playing one starts to
        EXPECT_EQ(count(MIX_NO_FADING), 1);
        EXPECT_EQ(count(MIX_FADING_OUT), 2);
        list.stop(0);
        EXPECT_EQ(count(MIX_NO_FADING) + count(MIX_FADING_OUT), 0);
    }
    plat::stop_audio();
}

TEST(Sturdy, ABrokenSoundDriverOnlyMakesTheGameSilent) {
    for (const char* driver : {"no-such-driver", "pulseaudio"}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(plat::start_audio()) << driver;
        const std::string said = testing::internal::GetCapturedStderr();
        if (!plat::audio_active()) {
            EXPECT_NE(said.find("runs silently"), std::string::npos) << said;
        }
        plat::stop_audio();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Inputs the fuzzers once found faulty, kept as they were found, and a few
// seeds of each reader: fuzz/regressions/READER/, one test per reader. A
// reader without inputs is skipped, saying so, rather than passing on
// nothing.
class FuzzFindings : public testing::TestWithParam<fuzz::Reader> {};
namespace fuzz {
void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }
}  // namespace fuzz

TEST_P(FuzzFindings, StayMended) {
    const fuzz::Reader& r = GetParam();
    const fs::path dir = fs::path(source_dir()) / "fuzz" / "regressions" / r.name;
    std::vector<fs::path> inputs;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) inputs.push_back(e.path());
    if (inputs.empty()) GTEST_SKIP() << "no inputs for the reader " << r.name << " in " << dir.string();
    std::sort(inputs.begin(), inputs.end());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const fs::path& p : inputs) {
        SCOPED_TRACE(p.string());
        const std::string d = read_file(p.string());
        r.run(reinterpret_cast<const uint8_t*>(d.data()), d.size());
    }
    plat::stop_audio();
}

INSTANTIATE_TEST_SUITE_P(Sturdy, FuzzFindings, testing::ValuesIn(fuzz::readers),
                         [](const testing::TestParamInfo<fuzz::Reader>& i) { return std::string(i.param.name); });

// Only a plain terrain map is read: 1, 8 or 24 bits a pixel, not packed, its
// palette and pixels where its header says.
TEST(Sturdy, TerrainMapsMustBePlainBitmaps) {
    // A 1024 x 768 map with the given header fields, its pixels all there.
    auto map = [](uint32_t info, uint16_t bits, uint32_t compression, uint32_t colours, int64_t offset_shift,
                  int64_t cut) {
        const uint32_t row = (1024u * bits + 31) / 32 * 4;
        const uint32_t palette = bits <= 8 ? (colours ? colours : 1u << bits) * 4 : 0;
        std::string head = le32(info) + le32(1024) + le32(768) + le16(1) + le16(bits) + le32(compression) +
                           le32(row * 768) + le32(2835) + le32(2835) + le32(colours) + le32(0);
        head.resize(info, '\0');
        const uint32_t offset = uint32_t(int64_t(14 + info + palette) + offset_shift);
        std::string body = head + std::string(palette, '\0') + std::string(size_t(row) * 768, '\xff');
        std::string file = "BM" + le32(uint32_t(14 + body.size())) + le32(0) + le32(offset) + body;
        file.resize(size_t(int64_t(file.size()) - cut));
        return std::vector<uint8_t>(file.begin(), file.end());
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* problem;  // "" when the map is read
    } cases[] = {
        {"1 bit", map(40, 1, 0, 2, 0, 0), ""},
        {"8 bits", map(40, 8, 0, 0, 0, 0), ""},
        {"24 bits", map(40, 24, 0, 0, 0, 0), ""},
        {"a version 5 header", map(124, 24, 0, 0, 0, 0), ""},
        {"pixels at offset 0", map(40, 8, 0, 0, -(14 + 40 + 1024), 0), "offset 0"},
        {"an absurd header size", map(40, 8, 0, 0, 0, 0), "header of"},
        {"an absurd colour count", map(40, 8, 0, 70000, 0, 0), "palette colours"},
        {"run-length packed", map(40, 8, 1, 0, 0, 0), "packed"},
        {"16 bits", map(40, 16, 0, 0, 0, 0), "16 bits"},
        {"cut short", map(40, 8, 0, 0, 0, 100), "cut short"},
    };
    // The absurd header size: the info size field claims 4000 bytes.
    for (int i = 0; i < 4; ++i) cases[5].bytes[14 + size_t(i)] = uint8_t((4000u >> (8 * i)) & 0xff);
    for (const Case& c : cases) {
        EXPECT_NE(plat::terrain_header_problem(c.bytes).find(c.problem), std::string::npos)
            << c.what << ": " << plat::terrain_header_problem(c.bytes);
        if (*c.problem) {
            EXPECT_TRUE(plat::terrain_header_problem(c.bytes).size() > 0) << c.what;
            try {
                plat::Bitmap b;
                b.load_bytes(c.bytes, "levely/poz9.bmp");
                ADD_FAILURE() << c.what << ": read as terrain";
            } catch (const plat::Error& e) {
                EXPECT_NE(std::string(e.what()).find("levely/poz9.bmp"), std::string::npos) << e.what();
            }
        } else {
            EXPECT_EQ(plat::terrain_header_problem(c.bytes), "") << c.what;
            plat::Bitmap b;
            EXPECT_NO_THROW(b.load_bytes(c.bytes, "levely/poz9.bmp")) << c.what;
        }
    }
}

// A map of 1 bit a pixel (the game's own) is read without SDL: it comes out
// as SDL reads the same pixels and palette stored at 8 bits a pixel, for
// every palette, bottom-up or top-down, under the old core header too, and a
// pixel past a one-colour palette is refused in SDL's words.
TEST(Sturdy, OneBitTerrainMapsReadAsSdlReadsThem) {
    // Pixel (x, y) of a pattern, 0 or 1.
    auto pixel = [](int x, int y, int seed) { return ((x * 7 + y * 13 + seed) % 11 < 4) != (x % 97 == y % 89); };
    auto file = [&](uint32_t info, uint16_t bits, const std::vector<uint32_t>& palette, bool top_down, int seed,
                    bool ones) {
        const uint32_t row = (1024u * bits + 31) / 32 * 4;
        const size_t entry = info == 12 ? 3 : 4;
        std::string head = info == 12 ? le32(12) + le16(1024) + le16(768) + le16(1) + le16(bits)
                                      : le32(info) + le32(1024) + le32(top_down ? uint32_t(-768) : 768u) + le16(1) +
                                            le16(bits) + le32(0) + le32(row * 768) + le32(2835) + le32(2835) +
                                            le32(uint32_t(palette.size())) + le32(0);
        head.resize(info, '\0');
        std::string pal;
        std::vector<uint32_t> colours = palette;
        if (info == 12) colours.resize(size_t(1) << bits, 0xFFFFFF);  // the core header's palette is whole
        for (uint32_t c : colours) pal += std::string{char(c), char(c >> 8), char(c >> 16), '\0'}.substr(0, entry);
        std::string px(size_t(row) * 768, '\0');
        for (int y = 0; y < 768; ++y) {
            char* r = px.data() + size_t(top_down ? y : 767 - y) * row;
            for (int x = 0; x < 1024; ++x) {
                const int v = ones ? 1 : pixel(x, y, seed);
                if (bits == 1) r[x / 8] = char(uint8_t(r[x / 8]) | uint8_t(v << (7 - x % 8)));
                else r[x] = char(v);
            }
        }
        const uint32_t offset = uint32_t(14 + head.size() + pal.size());
        std::string f = "BM" + le32(uint32_t(offset + px.size())) + le32(0) + le32(offset) + head + pal + px;
        return std::vector<uint8_t>(f.begin(), f.end());
    };
    const std::vector<std::vector<uint32_t>> palettes = {
        {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0, 0}, {0x010000, 0x000100}, {0x000000}, {0x808080},
    };
    for (uint32_t info : {12u, 40u, 124u})
        for (bool top_down : {false, true}) {
            if (info == 12 && top_down) continue;  // the core header has no sign
            for (size_t p = 0; p < palettes.size(); ++p) {
                std::vector<uint32_t> pal = palettes[p];
                if (info == 12 && pal.size() < 2) continue;  // the core header's palette is whole
                for (bool ones : {false, true}) {
                    const std::string what = "header " + std::to_string(info) + (top_down ? ", top-down" : "") +
                                             ", palette " + std::to_string(p) + (ones ? ", all ones" : "");
                    std::string one_error, eight_error;
                    plat::Bitmap one, eight;
                    try {
                        one.load_bytes(file(info, 1, pal, top_down, int(p), ones), "levely/poz9.bmp");
                    } catch (const plat::Error& e) {
                        one_error = e.what();
                    }
                    try {
                        eight.load_bytes(file(info, 8, pal, top_down, int(p), ones), "levely/poz9.bmp");
                    } catch (const plat::Error& e) {
                        eight_error = e.what();
                    }
                    EXPECT_EQ(one_error, eight_error) << what;
                    if (!one_error.empty()) continue;
                    ASSERT_EQ(one.width(), 1024) << what;
                    ASSERT_EQ(one.height(), 768) << what;
                    int differ = 0;
                    for (int y = 0; y < 768; ++y)
                        for (int x = 0; x < 1024; ++x) differ += one.solid(x, y) != eight.solid(x, y);
                    EXPECT_EQ(differ, 0) << what;
                }
            }
        }
}

// Headless runs keep the progress in memory: a test, a replay or a benchmark
// leaves the player's file alone, unless --progress names one.
TEST(Sturdy, OnlyPlayChangesTheProgressFile) {
    GameDir dir("1\r\n");
    const std::string log = tmp("progress.log"), mine = tmp("progress.dat");
    EXPECT_EQ(run_game(dir, "--headless --level 3 --ticks 3", log), 0) << read_file(log);
    EXPECT_EQ(dir.read_progress(), "1\r\n");
    write_file(mine, "2\r\n");
    EXPECT_EQ(run_game(dir, "--headless --level 4 --ticks 3 --progress " + mine, log), 0) << read_file(log);
    EXPECT_EQ(read_file(mine), "4\r\n");
    EXPECT_EQ(dir.read_progress(), "1\r\n");
    EXPECT_TRUE(temporaries_beside(mine).empty());
    // A progress of 0 or below opens only the first mission, and says so once.
    write_file(mine, "-3\r\n");
    EXPECT_EQ(run_game(dir, "--headless --ticks 3 --progress " + mine, log), 0);
    EXPECT_NE(read_file(log).find(mine + " holds -3"), std::string::npos) << read_file(log);
    // A damaged file is named as the file it is.
    write_file(mine, "junk\r\n");
    EXPECT_EQ(run_game(dir, "--headless --ticks 3 --progress " + mine, log), 0);
    EXPECT_NE(read_file(log).find(mine + " is damaged"), std::string::npos) << read_file(log);
    // A new player's is simply not there yet: nothing to say.
    fs::remove(mine);
    EXPECT_EQ(run_game(dir, "--headless --ticks 3 --progress " + mine, log), 0);
    EXPECT_EQ(read_file(log).find("vysadek:"), std::string::npos) << read_file(log);
}

// The run's own messages: the option that needs --headless, a screenshot the
// run never reached, a game that closed before the tick it was to reach.
TEST(Sturdy, TheRunnerSaysWhatWentOtherwise) {
    GameDir dir;
    const std::string log = tmp("said.log"), script = tmp("closes.txt");
    struct Case {
        std::string args;
        int status;
        std::string said;
    } cases[] = {
        {"--windowed --level 2", 2, "--level needs --headless"},
        {"--windowed --screenshot 5:x.png", 2, "--screenshot needs --headless"},
        {"--headless --ticks 10 --screenshot 50:" + tmp("never.png"), 0, "the run ended at tick 10, before tick 50"},
        // ESC leaves the title, ESC in the menu closes the game at tick 29.
        {"--headless --ticks 100 --input " + script, 3, "closed at tick 29, before tick 100"},
        {"--headless --ticks 29 --input " + script, 0, ""},
    };
    write_file(script, "2 key esc down\n3 key esc up\n29 key esc down\n31 key esc up\n");
    for (const Case& c : cases) {
        EXPECT_EQ(run_game(dir, c.args, log), c.status) << c.args << ": " << read_file(log);
        EXPECT_NE(read_file(log).find(c.said), std::string::npos) << c.args << ": " << read_file(log);
    }
    EXPECT_FALSE(fs::exists(tmp("never.png")));
    fs::remove(script);
}

// Ctrl+C, kill or a closed terminal end a headless run between two ticks:
// the trace ends with a whole line and the recording with its run line.
TEST(Sturdy, AHeadlessRunStoppedBySignalLeavesWholeFiles) {
    GameDir dir;
    for (const char* sig : {"INT", "TERM", "HUP"}) {
        const std::string trace = tmp(std::string("sig-") + sig + ".jsonl"), rec = tmp(std::string("sig-") + sig + ".txt"),
                          log = tmp("sig.log");
        // The run would take minutes; it is stopped once it has begun tracing.
        const std::string cmd = std::string(VYSADEK_BINARY) + " --game-dir " + dir.path +
                                " --headless --level 1 --ticks 100000000 --trace-events --trace " + trace +
                                " --record " + rec;
        const int status = run_program("(" + cmd + " >" + log + " 2>&1 & pid=$!; " +
                                       "for i in $(seq 200); do [ -s " + trace + " ] && break; sleep 0.05; done; " +
                                       "sleep 0.2; kill -" + sig + " $pid; wait $pid; exit $?)");
        EXPECT_GE(status, 128) << sig << ": " << read_file(log);
        EXPECT_NE(read_file(log).find("stopped by signal"), std::string::npos) << sig << ": " << read_file(log);
        const std::string t = read_file(trace);
        ASSERT_FALSE(t.empty()) << sig;
        EXPECT_EQ(t.substr(t.size() - 2), "}\n") << sig;
        const std::string r = read_file(rec);
        const size_t ticks = size_t(std::count(t.begin(), t.end(), '\n'));
        EXPECT_NE(r.find("#! run: --level 1 --ticks " + std::to_string(ticks) + "\n"), std::string::npos)
            << sig << ": " << r;
        fs::remove(trace);
        fs::remove(rec);
    }
}
