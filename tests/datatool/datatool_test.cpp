// Runs the data tool on small fixture asset folders and reads back what it
// wrote: picture lists, terrain bitmaps, the progress file, review pictures.
#include <gtest/gtest.h>
#include <png.h>
#include <webp/decode.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/picture_format.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Binary mode keeps "\r\n" and zero bytes as they are on every platform. A file that cannot be
// opened reads as an empty string, so callers notice it through their size or content checks.
std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Creates missing parent folders and replaces an existing file. The stream closes on return, so
// the tool started afterwards finds the complete text.
void write(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << s;
}

// Little-endian: bytes 34 12 (hex) give 0x1234. The casts stop bytes above 127 from being
// sign-extended, and at() throws past the end, which fails the test instead of reading stray
// memory.
uint32_t u16(const std::string& d, size_t at) {
    return static_cast<uint8_t>(d.at(at)) | (static_cast<uint8_t>(d.at(at + 1)) << 8);
}
// Low half first. u16 already returns 32 unsigned bits, so the shift by 16 loses nothing.
uint32_t u32(const std::string& d, size_t at) { return u16(d, at) | (u16(d, at + 2) << 16); }

// Four bytes a pixel, rows from the top without padding. at() does no range check, and its pointer
// holds only as long as rgba is not resized. Colours are premultiplied when they come from a
// picture list and straight when they come from decode_png.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The -1 values mark fields not yet read, so they cannot pass for a stored 0. codec is 0 for zstd
// and 1 for WebP.
struct Item {
    std::string name;
    int transparent = -1;
    int key[3] = {-1, -1, -1};
    Pixels px;  // as stored: premultiplied, bytes r, g, b, a
    int codec = -1;
};

// Reads a picture list as the game does; fails the test on a malformed file.
std::vector<Item> read_piclist(const fs::path& p) {
    std::string d = read(p);
    std::vector<Item> items;
    EXPECT_GE(d.size(), 12u);
    // The ASSERT macros need a void function, so this one records the failure with EXPECT and
    // leaves by hand before reading a header that is not there.
    if (d.size() < 12) return items;
    // The length is given because the magic ends in a zero byte, at which a plain C string would
    // stop.
    EXPECT_EQ(d.substr(0, 8), std::string("VYSPIC3\0", 8));
    uint32_t n = u32(d, 8);
    size_t pos = 12;
    for (uint32_t i = 0; i < n; ++i) {
        Item it;
        // A record starts with a 16-bit name length and the name. After pos moves past them, the
        // offsets below count from the transparent flag: flag at 0, key colour at 1, payload
        // length at 4, width at 8, height at 12, codec at 16, checksum at 17, packed pixels at 21.
        uint32_t len = u16(d, pos);
        it.name = d.substr(pos + 2, len);
        pos += 2 + len;
        it.transparent = static_cast<uint8_t>(d.at(pos));
        for (int k = 0; k < 3; ++k) it.key[k] = static_cast<uint8_t>(d.at(pos + 1 + k));
        uint32_t plen = u32(d, pos + 4);
        it.px.width = static_cast<int>(u32(d, pos + 8));
        it.px.height = static_cast<int>(u32(d, pos + 12));
        const size_t count = static_cast<size_t>(it.px.width) * static_cast<size_t>(it.px.height);
        std::vector<uint32_t> argb(count);
        EXPECT_GE(plen, 13u) << it.name;
        it.codec = static_cast<uint8_t>(d.at(pos + 16));
        const uint8_t* packed = reinterpret_cast<const uint8_t*>(d.data()) + pos + 21;
        // The payload length counts from the width on, so it includes 13 bytes before the packed
        // pixels: width 4, height 4, codec 1 and checksum 4.
        const size_t packed_size = plen - 13;
        if (it.codec == 0) {
            // The buffer holds exactly width * height pixels. A longer frame makes zstd return an
            // error code and a shorter one a smaller size, so this one comparison catches both.
            const size_t got = ZSTD_decompress(argb.data(), count * 4, packed, packed_size);
            EXPECT_EQ(got, count * 4) << it.name << ": " << (ZSTD_isError(got) ? ZSTD_getErrorName(got) : "short");
        } else {
            EXPECT_EQ(it.codec, 1) << it.name;
            // On a little-endian machine the bytes b, g, r, a form the word 0xAARRGGBB, so both
            // codecs fill argb with the same layout. The last argument is the row stride in bytes.
            EXPECT_TRUE(WebPDecodeBGRAInto(packed, packed_size, reinterpret_cast<uint8_t*>(argb.data()), count * 4,
                                           it.px.width * 4))
                << it.name;
        }
        // The checksum covers the unpacked words, not the packed bytes, so it also proves that
        // decoding gave back what was stored.
        EXPECT_EQ(plat::picture_crc32(argb.data(), count * 4), u32(d, pos + 17)) << it.name;
        // Splits each word into r, g, b, a: 0xFF102030 becomes 10 20 30 FF in hex, the order that
        // Pixels::at promises.
        for (uint32_t v : argb)
            for (int shift : {16, 8, 0, 24}) it.px.rgba.push_back(static_cast<uint8_t>(v >> shift));
        // The 8 bytes are the flag, the key colour and the payload length itself, which the
        // payload length does not count. Stepping by the stated length lets the check after the
        // loop reveal a wrong one.
        pos += 8 + plen;
        items.push_back(it);
    }
    EXPECT_EQ(pos, d.size()) << "trailing bytes in " << p;
    return items;
}

// Decodes through libpng's simplified interface. A failure is recorded on the running test, and
// data that is no PNG returns an empty picture, so a caller's size checks fail as well.
Pixels decode_png(const std::string& png) {
    png_image img;
    // libpng requires the structure to be zeroed and its version set before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    Pixels px;
    if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) {
        ADD_FAILURE() << "not a PNG: " << img.message;
        return px;
    }
    // Asks for RGBA whatever the file holds. This has to precede PNG_IMAGE_SIZE, which works out
    // the buffer size from the format.
    img.format = PNG_FORMAT_RGBA;
    px.width = static_cast<int>(img.width);
    px.height = static_cast<int>(img.height);
    px.rgba.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means rows packed without gaps, as Pixels expects.
    EXPECT_TRUE(png_image_finish_read(&img, nullptr, px.rgba.data(), 0, nullptr)) << img.message;
    return px;
}

// A terrain BMP read by its header: 1 bit a pixel, palette black then
// white, uncompressed, rows bottom-up.
struct Bmp {
    int width = 0, height = 0;
    std::string d;
    // offset is where the pixel rows start in d, and row is the length of one row in bytes,
    // padding included.
    uint32_t offset = 0, row = 0;
    // Takes y from the top and turns it round, since the file stores the bottom row first. The
    // leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted down by 5. A 0
    // bit picks the first palette entry, black, which means solid ground.
    bool solid(int x, int y) const {
        size_t at = offset + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) / 8;
        return ((static_cast<uint8_t>(d.at(at)) >> (7 - x % 8)) & 1) == 0;
    }
};

Bmp read_bmp(const fs::path& p) {
    Bmp b;
    b.d = read(p);
    // 62 bytes are the 14-byte file header, the 40-byte info header and two palette entries of 4
    // bytes each.
    EXPECT_GE(b.d.size(), 62u);
    if (b.d.size() < 62) return b;
    EXPECT_EQ(b.d.substr(0, 2), "BM");
    EXPECT_EQ(u32(b.d, 2), b.d.size());
    EXPECT_EQ(u32(b.d, 14), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(u16(b.d, 28), 1u);
    EXPECT_EQ(u32(b.d, 30), 0u);  // uncompressed
    EXPECT_EQ(u32(b.d, 54), 0x000000u);  // palette: black
    EXPECT_EQ(u32(b.d, 58), 0xFFFFFFu);  // and white
    b.width = static_cast<int>(u32(b.d, 18));
    // A positive height is what marks a BMP as bottom-up, and solid() relies on that order.
    b.height = static_cast<int>(u32(b.d, 22));
    b.offset = u32(b.d, 10);
    // BMP rows are padded to a multiple of 4 bytes: 1024 pixels take 128 bytes, while 10 pixels
    // take 4.
    b.row = (static_cast<uint32_t>(b.width) + 31) / 32 * 4;
    EXPECT_EQ(b.d.size(), b.offset + static_cast<size_t>(b.row) * b.height);
    return b;
}

// code stays -1 when the tool did not exit by itself, for example when a signal ended it. err
// holds everything it wrote to standard error.
struct Outcome {
    int code = -1;
    std::string err;
};

// A fixture asset folder in a fresh temporary folder, and the tool run on it.
class DataTool : public ::testing::Test {
protected:
    // The tool reads from assets and writes its game files to out and its review pictures to
    // review. The four paths lie under root, so removing root clears up the whole test.
    fs::path root, assets, out, review;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
#ifdef _WIN32
        name += '_';
        name += std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
#else
        name += '_';
        name += std::to_string(getpid());
#endif
        root = fs::temp_directory_path() / ("vysadek-datatool-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        assets = root / "assets";
        out = root / "game";
        review = root / "review";
        fs::create_directories(assets);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(root);
    }

    // Replaces the earlier catalogue, so one test can go through several of them in the same
    // folder.
    void catalogue(const std::string& text) { write(assets / "catalogue.txt", text); }
    void source(const std::string& rel, const std::string& text) { write(assets / rel, text); }

    // Runs the real executable through the shell and waits for it to end. An empty game path means
    // the usual out folder, and an empty po path leaves the --po option off. Repeated calls keep
    // earlier outputs, which the rebuild tests depend on.
    Outcome build(bool strict = false, const fs::path& game = {}, const fs::path& po = {}) {
        fs::path errfile = root / "stderr.txt";
        // Each path is quoted, since the temporary folder's name may contain spaces.
        std::string cmd = std::string("\"") + VYSADEK_DATA_TOOL + "\" build --assets \"" + assets.string() +
                          "\" --out \"" + (game.empty() ? out : game).string() + "\" --review \"" +
                          review.string() + "\"" + (po.empty() ? "" : " --po \"" + po.string() + "\"") +
                          (strict ? " --strict" : "") + " 2> \"" + errfile.string() + "\"";
#ifdef _WIN32
        cmd = "\"" + cmd + "\"";  // cmd.exe strips one pair of quotes
#endif
        Outcome r;
        int status = std::system(cmd.c_str());
#ifdef _WIN32
        r.code = status;
#else
        // On POSIX std::system returns a wait status, not the exit code: an exit with 1 must be
        // unpacked before it can be compared with 1.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        // The redirection truncates the file at each start, so the text belongs to this run alone.
        r.err = read(errfile);
        return r;
    }
};

// The body goes in unescaped, so tests can pass elements, styles and the <?terrain ...?>
// instruction as they are.
std::string svg(int w, int h, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\">" + body + "</svg>";
}

// Counts line ends, so a last line without one is not counted.
int lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// ---------------------------------------------------------------- strict mode

TEST_F(DataTool, StrictBuildFailsNamingTheMissingSource) {
    struct Case {
        const char* what;
        const char* catalogue;
        const char* missing;  // expected in the message
    };
    const Case cases[] = {
        {"a picture", "piclist t data/t.dat\npic a W 10x10\npic b opaque 20x10\n", "b.svg"},
        {"a terrain map", "piclist t data/t.dat\npic a W 10x10\nterrain levely/m.bmp\n", "m.svg"},
        {"an included terrain", "piclist t data/t.dat\npic a W 10x10\npic inc opaque 10x10\n", "nowhere.svg"},
    };
    // a.svg is present throughout, so the missing file in each case is the one named by the case.
    // For the third, inc.svg exists too, but the terrain it includes does not.
    source("pictures/t/a.svg", svg(10, 10, "<rect width=\"5\" height=\"5\" fill=\"red\"/>"));
    source("pictures/t/inc.svg", svg(10, 10, "<?terrain nowhere?>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catalogue(c.catalogue);
        Outcome r = build(true);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.missing), std::string::npos) << r.err;
        // Exactly one line: the message naming the source, with no summary or follow-on error
        // around it.
        EXPECT_EQ(lines(r.err), 1) << r.err;
    }
}

TEST_F(DataTool, BrokenSourceFailsNamingIt) {
    catalogue("piclist t data/t.dat\npic a W 10x10\n");
    // The XML breaks off inside a tag. The build is not strict, so a missing picture would pass as
    // a placeholder, but a damaged one must still stop it.
    source("pictures/t/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect");
    Outcome r = build();
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("a.svg"), std::string::npos) << r.err;
}

// ------------------------------------------------------------- picture lists

TEST_F(DataTool, PictureListRoundTrips) {
    // The last word but one sets the transparency: W clears white (key 255), B clears black (key
    // 0), and opaque clears nothing. The size is what a placeholder takes. gone and wide get no
    // source, hence the 2 of 5 below.
    catalogue(
        "piclist t data/t.dat\n"
        "pic white W 10x10\n"
        "pic black B 10x10\n"
        "pic back opaque 30x20\n"
        "pic gone W 12x8\n"
        "pic wide opaque 1024x768\n");
    // Drawn sizes differ from the placeholder sizes: the SVG's own size wins.
    source("pictures/t/white.svg", svg(13, 7, "<rect width=\"13\" height=\"7\" fill=\"red\" fill-opacity=\"0.5\"/>"));
    source("pictures/t/black.svg", svg(5, 9, "<rect width=\"5\" height=\"9\" fill=\"#00f\"/>"));
    source("pictures/t/back.svg", svg(4, 3, "<rect width=\"4\" height=\"3\" fill=\"red\" fill-opacity=\"0.5\"/>"));
    Outcome r = build();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("2 of 5 pictures are placeholders"), std::string::npos) << r.err;

    auto items = read_piclist(out / "data/t.dat");
    ASSERT_EQ(items.size(), 5u);
    struct Want {
        const char* name;
        // One number is enough for the key, because both key colours have equal red, green and
        // blue.
        int transparent, key, width, height;
    };
    const Want want[] = {
        {"white", 1, 255, 13, 7}, {"black", 1, 0, 5, 9}, {"back", 0, 0, 4, 3},
        {"gone", 1, 255, 12, 8},  {"wide", 0, 0, 1024, 768},
    };
    // Also checks the order: the list must keep that of the catalogue.
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        const auto& it = items[i];
        EXPECT_EQ(it.name, want[i].name);
        EXPECT_EQ(it.transparent, want[i].transparent);
        EXPECT_EQ(it.key[0], want[i].key);
        EXPECT_EQ(it.key[1], want[i].key);
        EXPECT_EQ(it.key[2], want[i].key);
        EXPECT_EQ(it.px.width, want[i].width);
        EXPECT_EQ(it.px.height, want[i].height);
    }
    // Each picture is packed the smaller way: a flat 4 x 3 by zstd, whose
    // frame is shorter than WebP's headers; the drawn, worded backdrop as
    // WebP. Either way it reads back the same (read_piclist checks the
    // checksum).
    EXPECT_EQ(items[2].codec, 0);
    EXPECT_EQ(items[4].codec, 1);

    // Half-covered red is stored premultiplied once, from straight red (red
    // as strong as alpha), not from cairo's already premultiplied dark red.
    const Pixels& white = items[0].px;
    const uint8_t* p = white.at(6, 3);
    // With alpha near 128, red stored once premultiplied is near 128 too. A second multiplication
    // would leave it near 64.
    EXPECT_EQ(p[0], p[3]);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[3], 128, 1);
    // An opaque picture is composited onto black: alpha 255, colour darkened.
    const Pixels& back = items[2].px;
    // Starts at the first alpha byte and steps by whole pixels.
    for (size_t i = 3; i < back.rgba.size(); i += 4) EXPECT_EQ(back.rgba[i], 255);
    // Red 255 at half opacity over black gives about 128.
    EXPECT_NEAR(back.at(1, 1)[0], 128, 1);

    // Placeholders: a visible box, never in the key colour (which would be
    // cleared), nor see-through where the box is.
    for (int i : {3, 4}) {
        SCOPED_TRACE(items[i].name);
        const Pixels& ph = items[i].px;
        int cleared = 0, opaque = 0;
        for (size_t k = 0; k < ph.rgba.size(); k += 4) {
            cleared += ph.rgba[k + 3] == 0;
            opaque += ph.rgba[k + 3] == 255;
        }
        // Alpha 0 is what a cleared key colour would leave, so this matters only for gone; wide
        // has no key.
        if (items[i].transparent) {
            EXPECT_EQ(cleared, 0);
        }
        // More than half the pixels must be opaque. For gone that is at least 49 of its 12 x 8 =
        // 96.
        EXPECT_GT(opaque, static_cast<int>(ph.rgba.size() / 4 / 2));
    }
}

TEST_F(DataTool, TerrainIsIncludedIntoPicturesAndRestyled) {
    catalogue("piclist t data/t.dat\npic p W 10x10\npic twice W 10x10\n");
    // The ground holds nested groups; a comment mentioning an end tag must
    // not end it early.
    source("terrain/g.svg",
           svg(1024, 768,
               "<defs/><g id=\"other\"><rect width=\"10\" height=\"10\" fill=\"#000\"/></g>"
               "<g id=\"ground\"><!-- solid > open, </g> --><g><rect x=\"0\" y=\"5\" width=\"10\" height=\"2\" fill=\"#000\"/></g>"
               "<rect x=\"0\" y=\"7\" width=\"10\" height=\"3\" fill=\"#000\"/></g>"));
    // The rule reaches the ground through the class terrain, so the included copy has to carry
    // that class for the colour to change.
    source("pictures/t/p.svg",
           svg(10, 10, "<style>.terrain * { fill: #00ff00; }</style><?terrain g?>"));
    // Includes the same ground twice, once with a space before the closing mark. The second copy
    // is moved up by 5, from rows 5 to 9 to rows 0 to 4.
    source("pictures/t/twice.svg",
           svg(10, 10, "<?terrain g ?><g transform=\"translate(0,-5)\"><?terrain g?></g>"));
    Outcome r = build();
    ASSERT_EQ(r.code, 0) << r.err;
    auto items = read_piclist(out / "data/t.dat");
    ASSERT_EQ(items.size(), 2u);
    const Pixels& p = items[0].px;
    for (int y = 0; y < 10; ++y) {
        SCOPED_TRACE("row " + std::to_string(y));
        const uint8_t* px = p.at(4, y);
        // The group #other would cover rows 0 to 4 as well, so a transparent pixel there shows it
        // was left out. Row 7 and below come from the second rectangle, after the nested group and
        // the misleading comment.
        if (y < 5) {
            EXPECT_EQ(px[3], 0);  // only the ground was copied, not #other
        } else {
            EXPECT_EQ(px[3], 255);
            EXPECT_EQ(px[0], 0);
            EXPECT_EQ(px[1], 255);  // restyled by the picture's own CSS
        }
    }
    const Pixels& twice = items[1].px;
    EXPECT_EQ(twice.at(4, 0)[3], 255);  // the shifted copy
    EXPECT_EQ(twice.at(4, 9)[3], 255);  // the plain copy
}

// ---------------------------------------------------------------- terrain maps

TEST_F(DataTool, TerrainIsThresholdedToBlackAndWhite) {
    catalogue("terrain levely/m.bmp\n");
    // The two opacities lie either side of one half: 0.4 must come out open and 0.6 solid.
    source("terrain/m.svg",
           svg(1024, 768,
               "<g id=\"ground\">"
               "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#000\"/>"            // solid
               "<rect x=\"200\" y=\"0\" width=\"100\" height=\"50\" fill=\"#000\" opacity=\"0.4\"/>"  // open
               "<rect x=\"400\" y=\"0\" width=\"100\" height=\"50\" fill=\"#000\" opacity=\"0.6\"/>"  // solid
               "<circle cx=\"600\" cy=\"400\" r=\"100\" fill=\"#804020\"/>"  // any colour counts
               "</g>"));
    Outcome r = build();
    ASSERT_EQ(r.code, 0) << r.err;
    Bmp b = read_bmp(out / "levely/m.bmp");
    ASSERT_EQ(b.width, 1024);
    ASSERT_EQ(b.height, 768);
    struct Probe {
        int x, y;
        bool solid;
    };
    // The probes sit right at the edges. The first rectangle covers x 0 to 99 and y 0 to 49, so
    // 99,49 is solid while 100,0 and 0,50 are open. The circle's top is at 400 - 100 = 300, so row
    // 299 is still open.
    const Probe probes[] = {
        {0, 0, true},    {99, 49, true},   {100, 0, false}, {0, 50, false},  {250, 25, false},
        {450, 25, true}, {600, 400, true}, {600, 299, false}, {1023, 767, false},
    };
    for (const auto& pr : probes)
        EXPECT_EQ(b.solid(pr.x, pr.y), pr.solid) << pr.x << "," << pr.y;
}

TEST_F(DataTool, MissingTerrainBecomesFlatGround) {
    // None of the four maps has a source, and the build is not strict, so each becomes a
    // placeholder.
    catalogue("terrain levely/poz1.bmp\nterrain levely/poz3_1.bmp\nterrain levely/poz6_1.bmp\n"
              "terrain levely/poz3_4.bmp\n");
    Outcome r = build();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("4 of 4 terrain maps"), std::string::npos) << r.err;
    struct Case {
        const char* name;
        // The first solid row counted from the top, which differs from map to map.
        int ground;
    };
    for (const Case c : {Case{"poz1", 500}, Case{"poz3_1", 690}, Case{"poz6_1", 623}, Case{"poz3_4", 700}}) {
        SCOPED_TRACE(c.name);
        Bmp b = read_bmp(out / "levely" / (std::string(c.name) + ".bmp"));
        ASSERT_EQ(b.width, 1024);
        ASSERT_EQ(b.height, 768);
        // Both edges and the middle, so the ground must run the full width. Each column is tested
        // just above and at the ground line, where an error of one row would show.
        for (int x : {0, 512, 1023}) {
            EXPECT_FALSE(b.solid(x, 0));
            EXPECT_FALSE(b.solid(x, c.ground - 1));
            EXPECT_TRUE(b.solid(x, c.ground));
            EXPECT_TRUE(b.solid(x, 767));
        }
    }
}

TEST_F(DataTool, TerrainOfTheWrongSizeIsRejected) {
    catalogue("terrain levely/m.bmp\n");
    // Terrain maps must be 1024 x 768. Unlike a missing source, a wrong size fails the build even
    // without strict mode.
    source("terrain/m.svg", svg(800, 600, "<g id=\"ground\"/>"));
    Outcome r = build();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("m.svg"), std::string::npos) << r.err;
}

// ------------------------------------------------------ progress, rebuilds

TEST_F(DataTool, ProgressFileIsWrittenOnceAndNeverOverwritten) {
    catalogue("progress data/al0.dat 1\n");
    ASSERT_EQ(build().code, 0);
    EXPECT_EQ(read(out / "data/al0.dat"), "1\r\n");
    // Stands for progress made in the game. The second build must leave it alone, though it
    // differs from the catalogue's 1.
    write(out / "data/al0.dat", "4\r\n");
    ASSERT_EQ(build().code, 0);
    EXPECT_EQ(read(out / "data/al0.dat"), "4\r\n");
}

TEST_F(DataTool, OnlyOutdatedOutputsAreRewritten) {
    catalogue("piclist a data/a.dat\npic x W 10x10\npiclist b data/b.dat\npic y W 10x10\n"
              "terrain levely/m.bmp\n");
    // List a has no link to the terrain, while the picture in list b includes it. That difference
    // separates the outputs that must change from those that must not.
    source("pictures/a/x.svg", svg(10, 10, "<rect width=\"10\" height=\"10\" fill=\"red\"/>"));
    source("pictures/b/y.svg", svg(10, 10, "<?terrain m?>"));
    source("terrain/m.svg", svg(1024, 768, "<g id=\"ground\"><rect width=\"5\" height=\"5\"/></g>"));
    ASSERT_EQ(build().code, 0);
    const fs::path a = out / "data/a.dat", b = out / "data/b.dat", m = out / "levely/m.bmp";
    const fs::path sheet = review / "pictures_a.png";
    ASSERT_TRUE(fs::exists(sheet));
    auto times = [&]() {
        std::vector<fs::file_time_type> t;
        // This order fixes the indices used below: 0 is list a, 1 list b, 2 the map and 3 the
        // review sheet of list a.
        for (const auto& p : {a, b, m, sheet}) t.push_back(fs::last_write_time(p));
        return t;
    };
    const auto first = times();

    ASSERT_EQ(build().code, 0);
    EXPECT_EQ(times(), first);

    // A changed terrain source rebuilds its map and the list including it.
    const auto later = *std::max_element(first.begin(), first.end()) + std::chrono::minutes(1);
    fs::last_write_time(assets / "terrain/m.svg", later);
    ASSERT_EQ(build().code, 0);
    auto second = times();
    // List a and its sheet do not use the terrain, so they must keep their times.
    EXPECT_EQ(second[0], first[0]);
    EXPECT_EQ(second[3], first[3]);
    EXPECT_NE(second[1], first[1]);
    EXPECT_NE(second[2], first[2]);

    // A removed source is noticed through its folder and becomes a placeholder.
    fs::remove(assets / "pictures/a/x.svg");
    // The source itself is gone and has no time to compare, so the folder's time must give the
    // change away. It is moved past the outputs explicitly, since the removal alone may stamp it
    // too close to them.
    fs::last_write_time(assets / "pictures/a", later + std::chrono::minutes(1));
    ASSERT_EQ(build().code, 0);
    auto third = times();
    EXPECT_NE(third[0], first[0]);
    EXPECT_NE(third[3], first[3]);
}

TEST_F(DataTool, BuildsAreByteIdentical) {
    catalogue("piclist t data/t.dat\npic a W 30x20\npic b B 16x16\npic c opaque 40x30\nterrain levely/m.bmp\n");
    source("pictures/t/a.svg",
           svg(31, 17, "<circle cx=\"15\" cy=\"8\" r=\"7\" fill=\"#3a7\" stroke=\"#123\" stroke-opacity=\"0.5\"/>"));
    source("terrain/m.svg", svg(1024, 768, "<g id=\"ground\"><circle cx=\"500\" cy=\"700\" r=\"300\"/></g>"));
    ASSERT_EQ(build().code, 0);
    // The second build gets an empty output folder, so its files are made anew and not skipped as
    // up to date.
    ASSERT_EQ(build(false, root / "game2").code, 0);
    for (const char* f : {"data/t.dat", "levely/m.bmp"}) {
        SCOPED_TRACE(f);
        std::string one = read(out / f);
        // Two missing files would both read as empty and count as equal, so this check has to come
        // along.
        EXPECT_FALSE(one.empty());
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing both binary files.
        EXPECT_TRUE(one == read(root / "game2" / f));
    }
}

TEST_F(DataTool, ReviewPicturesAreWritten) {
    catalogue("piclist poz1 data/poz1.dat\npic pozadi1 opaque 1024x768\npic small W 10x10\n"
              "terrain levely/poz1.bmp\n");
    // Covers each kind of marker the test knows: a backdrop named by list and picture, points with
    // x and y, and a band with four numbers. The creature lies far left of the map, at x = -3000,
    // and must not upset the drawing.
    source("levels/markers.txt",
           "# a comment\npoz1 backdrop poz1/pozadi1\npoz1 soldier start 552 460\n"
           "poz1 creature far -3000 630\npoz1 band to2 1001 0 1023 59\n");
    Outcome r = build();
    ASSERT_EQ(r.code, 0) << r.err;
    Pixels sheet = decode_png(read(review / "pictures_poz1.png"));
    EXPECT_GT(sheet.width, 0);
    Pixels map = decode_png(read(review / "terrain_poz1.png"));
    EXPECT_EQ(map.width, 1024);
    EXPECT_GE(map.height, 768);  // the map at full size, with a title strip
}

TEST_F(DataTool, MalformedMarkersFailNamingTheLine) {
    catalogue("terrain levely/poz1.bmp\n");
    // The band on the second line has two of its four numbers. The line before it is sound, so the
    // reported number must really be counted.
    source("levels/markers.txt", "poz1 soldier start 552 460\npoz1 band to2 1001 0\n");
    Outcome r = build();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("markers.txt:2"), std::string::npos) << r.err;
}

}  // namespace

// ---------------------------------------------------------------- texts

namespace {

// A PO file of the given entries ({msgid, msgstr}), "#, fuzzy" before a
// msgstr starting with '~' (the mark is dropped).
std::string po(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The entry with an empty msgid is the PO header, which declares the encoding that the Czech
    // letters below are written in.
    std::string t = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    // Each pair is copied, because str loses its mark inside the loop.
    for (auto [id, str] : entries) {
        if (!str.empty() && str[0] == '~') {
            t += "#, fuzzy\n";
            str = str.substr(1);
        }
        // Strings go in unescaped, so callers write PO escapes themselves and can even split a
        // string over lines. The two comment lines give the tool's parser something to skip.
        t += "#. where it is drawn\n#: src/shell/x.cpp\nmsgid \"" + id + "\"\nmsgstr \"" + str + "\"\n\n";
    }
    return t;
}

// data/texty.dat read back: language, then Czech text to its form.
std::map<std::string, std::map<std::string, std::string>> read_texts(const fs::path& p) {
    const std::string d = read(p);
    std::map<std::string, std::map<std::string, std::string>> out;
    EXPECT_EQ(d.substr(0, 8), std::string("VYSTXT1\0", 8));
    // The first language starts after the 8-byte magic and the 32-bit count of languages. Each
    // language is a code, a 32-bit number of texts and then pairs of key and text; strings carry a
    // 16-bit byte length in front.
    size_t pos = 12;
    for (uint32_t l = u32(d, 8); l > 0; --l) {
        const std::string code = d.substr(pos + 2, u16(d, pos));
        pos += 2 + code.size();
        const uint32_t n = u32(d, pos);
        pos += 4;
        for (uint32_t i = 0; i < n; ++i) {
            const std::string id = d.substr(pos + 2, u16(d, pos));
            pos += 2 + id.size();
            // Stored first and measured on the next line. The lengths are in bytes, so letters
            // such as ž count as two.
            out[code][id] = d.substr(pos + 2, u16(d, pos));
            pos += 2 + out[code][id].size();
        }
    }
    // Ending exactly at the file's size shows that the counts and lengths agree with the data and
    // that nothing trails behind.
    EXPECT_EQ(pos, d.size());
    return out;
}

}  // namespace

TEST_F(DataTool, TextsOfEveryLanguageAreBuiltFromTheirPoFiles) {
    // An empty catalogue leaves only the texts to build.
    catalogue("");
    const fs::path dir = root / "po";
    // The Czech strings may stay empty even in a strict build, since the key is itself the Czech
    // text. Behind the C++ escapes, the third key holds a PO-escaped quote.
    write(dir / "cs.po", po({{"život", "život"}, {"%s=pauza", ""}, {"jde to \\\"ztuha\\\"", ""}}));
    // Strings may run over several lines and carry escapes.
    write(dir / "en.po", po({{"život", "li\"\n\"fe"}, {"%s=pauza", "%s=pause"}, {"jde to \\\"ztuha\\\"", "up\\\\hill"}}));
    Outcome r = build(true, {}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto texts = read_texts(out / "data/texty.dat");
    ASSERT_EQ(texts.size(), 2u);
    // Czech draws its keys as they are.
    EXPECT_EQ(texts.at("cs").at("%s=pauza"), "%s=pauza");
    EXPECT_EQ(texts.at("en").at("život"), "life");
    EXPECT_EQ(texts.at("en").at("%s=pauza"), "%s=pause");
    EXPECT_EQ(texts.at("en").at("jde to \"ztuha\""), "up\\hill");
}

TEST_F(DataTool, FaultyTranslationFailsTheBuildNamingTheText) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> english;
        const char* said;
    };
    const Case cases[] = {
        {"a text left out", {{"život", "life"}}, "\"Boj o život..\""},
        {"an empty translation", {{"život", "life"}, {"Boj o život..", ""}}, "\"Boj o život..\""},
        {"a fuzzy one", {{"život", "life"}, {"Boj o život..", "~Fight"}}, "\"Boj o život..\""},
        {"a text Czech lacks", {{"život", "life"}, {"Boj o život..", "Fight"}, {"navíc", "extra"}}, "\"navíc\""},
        {"a lost %s", {{"život", "%s life"}, {"Boj o život..", "Fight"}}, "must keep its %s"},
        // The game refuses such a catalogue, so it is never written.
        {"a text longer than the game draws", {{"život", std::string(257, 'x')}, {"Boj o život..", "Fight"}},
         "257 bytes long"},
        {"a control character", {{"život", "li\tfe"}, {"Boj o život..", "Fight"}}, "control character"},
        {"not UTF-8", {{"život", std::string("li\xc3") + "fe"}, {"Boj o život..", "Fight"}}, "not UTF-8"},
    };
    catalogue("");
    const fs::path dir = root / "po";
    write(dir / "cs.po", po({{"život", ""}, {"Boj o život..", ""}}));
    for (const Case& c : cases) {
        write(dir / "en.po", po(c.english));
        fs::remove(out / "data/texty.dat");
        Outcome r = build(true, {}, dir);
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find("en.po"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(out / "data/texty.dat")) << c.what;
    }
}

// The web page's own words (msgctxt "stránka") are written for the page, in
// every language a .po file gives, and kept out of the game's texts; a
// language that lacks one fails as for any text.
TEST_F(DataTool, TheWebPagesWordsAreWrittenForThePageInEveryLanguage) {
    catalogue("");
    const fs::path dir = root / "po";
    const std::string page_entry = "msgctxt \"stránka\"\nmsgid \"Nahrává se…\"\nmsgstr \"";
    write(dir / "cs.po", po({{"život", ""}}) + page_entry + "\"\n");
    write(dir / "en.po", po({{"život", "life"}}) + page_entry + "Loading <now>…\"\n");
    write(dir / "de.po", po({{"život", "Leben"}}) + page_entry + "Lädt \\\"…\\\"\"\n");
    Outcome r = build(true, {}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto texts = read_texts(out / "data/texty.dat");
    EXPECT_EQ(texts.at("de").count("Nahrává se…"), 0u);
    const std::string js = read(out / "page-texts.js");
    EXPECT_NE(js.find("window.vysadekPageTexts = {"), std::string::npos) << js;
    EXPECT_NE(js.find("\"de\": {\n    \"Nahrává se…\": \"Lädt \\\"…\\\"\""), std::string::npos) << js;
    EXPECT_NE(js.find("\"cs\": {\n    \"Nahrává se…\": \"Nahrává se…\""), std::string::npos) << js;
    // Never a tag, whatever the page does with the words.
    EXPECT_NE(js.find("\"Loading \\u003cnow>…\""), std::string::npos) << js;
    write(dir / "de.po", po({{"život", "Leben"}}));
    r = build(true, {}, dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("\"Nahrává se…\" (stránka)"), std::string::npos) << r.err;
}

// The words in pictures: each language's list holds the pictures with words,
// drawn from the same SVG with the words translated; a longer
// translation is fitted, one that cannot be is refused, naming it.
TEST_F(DataTool, PicturesWithWordsAreDrawnInEveryLanguage) {
    catalogue("piclist t data/t.dat\npic sign W 200x40\npic plain W 10x10\n");
    // room goes into the opening tag of the word to be translated, as an extra attribute. The
    // second text is a bare digit without an entry in either PO file, yet the strict build must
    // accept it.
    auto sign = [](const std::string& room) {
        return svg(200, 40,
                   "<rect width=\"200\" height=\"40\" fill=\"#345\"/><text x=\"100\" y=\"30\" "
                   "font-family=\"DejaVu Sans\" font-size=\"24\" text-anchor=\"middle\" fill=\"#fe0\"" + room +
                   ">Konec</text><text x=\"4\" y=\"12\" font-size=\"9\">1</text>");
    };
    source("pictures/t/sign.svg", sign(""));
    source("pictures/t/plain.svg", svg(10, 10, "<rect width=\"10\" height=\"10\" fill=\"red\"/>"));
    const fs::path dir = root / "po";
    // Words in pictures carry the context "obrázek", which keeps them apart from ordinary texts
    // with the same key.
    auto with_picture = [](const std::string& po_text, const std::string& word) {
        return po_text + "msgctxt \"obrázek\"\nmsgid \"Konec\"\nmsgstr \"" + word + "\"\n";
    };
    write(dir / "cs.po", with_picture(po({{"život", ""}}), ""));
    // Much longer than Konec at the same font size, so the tool has to fit it.
    write(dir / "en.po", with_picture(po({{"život", "life"}}), "The End, at last"));
    Outcome r = build(true, {}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto czech = read_piclist(out / "data/t.dat"), english = read_piclist(out / "data/en/t.dat");
    // The language's list holds only what differs from the Czech one: the
    // sign, not the plain picture (the game takes that from the Czech list).
    ASSERT_EQ(czech.size(), 2u);
    ASSERT_EQ(english.size(), 1u);
    const Item& s = english[0];
    // Finds the sign by name, so the order of the Czech list does not matter here.
    const Item& czech_sign = czech[0].name == "sign" ? czech[0] : czech[1];
    EXPECT_EQ(s.name, "sign");
    EXPECT_EQ(s.px.width, czech_sign.px.width);
    // Same size but different pixels: the words were redrawn without changing the picture's frame.
    EXPECT_NE(s.px.rgba, czech_sign.px.rgba);
    // The translation stays inside the picture's margins: no yellow ink in
    // the outer 6 pixels of either side.
    for (int y = 0; y < s.px.height; ++y)
        for (int x : {0, 1, 2, 3, 4, 5, 194, 195, 196, 197, 198, 199}) {
            const uint8_t* p = s.px.at(x, y);
            // The letters are #fe0, that is 255, 238, 0, and the background #345 is 51, 68, 85.
            // The limits of 200 and 100 tell them apart and also catch strongly tinted edge
            // pixels.
            EXPECT_FALSE(p[0] > 200 && p[1] > 200 && p[2] < 100) << x << "," << y;
        }
    EXPECT_FALSE(fs::exists(out / "data/cs/t.dat"));  // Czech is the list itself

    // Too long even at the smallest size and closest letters: refused.
    source("pictures/t/sign.svg", sign(" data-room=\"60\""));
    r = build(true, {}, dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("sign.svg"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"The End, at last\" (for \"Konec\") does not fit"), std::string::npos) << r.err;

    // Words of a picture that po/cs.po lacks: named.
    source("pictures/t/sign.svg", svg(200, 40, "<text x=\"10\" y=\"30\">Začátek</text>"));
    r = build(true, {}, dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("\"Začátek\" are not in po/cs.po"), std::string::npos) << r.err;
}
