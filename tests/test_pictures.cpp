// Pictures as the game draws them from a list file: the stored pixels, the
// drawing rule (key colour, partial alpha, opaque copy) and the rule that a
// picture wholly off the screen is never unpacked.
#include <algorithm>
#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>

#include "platform/display.h"
#include "platform/error.h"
#include "platform/motion.h"
#include "platform/pictures.h"
#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Straight {
    uint8_t r, g, b, a;
};

std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// An item's data: its size, how it is packed, the unpacked pixels'
// checksum, the packed pixels.
std::string item_data(uint32_t w, uint32_t h, plat::PictureCodec codec, uint32_t crc, const std::string& packed) {
    return le32(w) + le32(h) + char(codec) + le32(crc) + packed;
}

std::string zstd_item(uint32_t w, uint32_t h, const std::vector<uint32_t>& stored) {
    std::string packed(ZSTD_compressBound(stored.size() * 4), '\0');
    packed.resize(ZSTD_compress(packed.data(), packed.size(), stored.data(), stored.size() * 4, 3));
    return item_data(w, h, plat::PictureCodec::zstd, plat::picture_crc32(stored.data(), stored.size() * 4),
                     packed);
}

// A list file of the given items (name, transparent, key, data).
struct Item {
    std::string name;
    bool transparent;
    uint32_t key;
    std::string data;
};
std::string list_of(const std::vector<Item>& items) {
    std::string s(plat::picture_list_magic, 8);
    s += le32(uint32_t(items.size()));
    for (const Item& it : items) {
        s += {char(it.name.size()), '\0'};
        s += it.name;
        s += char(it.transparent ? 1 : 0);
        s += {char(it.key >> 16), char(it.key >> 8), char(it.key)};
        s += le32(uint32_t(it.data.size())) + it.data;
    }
    return s;
}

// A list file of one picture w x h, stored as the data tool stores it.
std::string one_picture_list(const std::string& name, int w, int h, const std::vector<Straight>& px,
                             bool transparent, uint32_t key) {
    std::vector<uint32_t> stored;
    for (const Straight& p : px) stored.push_back(plat::stored_pixel(p.r, p.g, p.b, p.a, transparent, key));
    return list_of({{name, transparent, key, zstd_item(uint32_t(w), uint32_t(h), stored)}});
}

// A 4 x 3 picture as the data tool packs it as lossless WebP (exact), and
// its stored pixels: opaque, partly clear, and colours under zero alpha,
// which must come back as they are.
const uint32_t webp_pixels[12] = {0xFF000000, 0xFFFFFFFF, 0x80800000, 0x00123456, 0xFF0A141E, 0x40102030,
                                  0x00000000, 0xFF00FF00, 0x01010101, 0xFE7F0080, 0x00FFFFFF, 0xFF808080};
const std::string webp_4x3(
    "\x52\x49\x46\x46\x64\x00\x00\x00\x57\x45\x42\x50\x56\x50\x38\x4c"
    "\x57\x00\x00\x00\x2f\x03\x80\x00\x10\x5f\x60\xa6\x61\x9a\x86\x9b"
    "\x0f\x04\x23\x70\x9e\x66\x43\x6d\xdb\x36\x8c\x9c\x9e\x63\xf3\xff"
    "\x18\x35\x6d\x1b\x41\x51\x21\x74\xbf\xf5\x45\x79\xcc\xcf\x20\xdb"
    "\x48\x1b\xda\xa1\x9d\xd9\x93\xdd\x07\x00\xf0\x0f\xf0\x0f\xa0\x4c"
    "\x66\x63\x2e\xa7\x96\x77\xb7\x9b\x70\x5c\x41\x16\x60\xa2\x32\x85"
    "\xc9\x25\xd1\x9d\x41\xd0\x11\xfd\x0f\x1b\x76\x00",
    108);
const uint32_t webp_crc = plat::picture_crc32(webp_pixels, sizeof webp_pixels);

struct ListFixture : testing::Test {
    GameDir dir;
    plat::PictureList list{"t"};
    void SetUp() override { start_game(dir); }
    void load(const std::string& file_bytes) {
        std::ofstream(dir.path + "/data/t.dat", std::ios::binary) << file_bytes;
        list.load("data\\t.dat");
    }
};

using PictureListTest = ListFixture;

}  // namespace

TEST_F(PictureListTest, KeyColourPartialAlphaAndOpaquePixelsDrawAsTheGameDrawsThem) {
    // One row over white: the key colour (white) is never drawn, whatever its
    // alpha; half-covered red blends to pink; opaque black is copied; a fully
    // clear pixel leaves the screen alone.
    load(one_picture_list("row", 4, 1, {{255, 255, 255, 255}, {255, 0, 0, 128}, {0, 0, 0, 255}, {9, 9, 9, 0}},
                          true, 0xFFFFFF));
    plat::display_fill(0xFFFFFF);
    list.draw("row", 10, 20);
    const uint32_t* row = plat::back_surface().row(20);
    EXPECT_EQ(row[10] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(row[11] & 0xFFFFFF, 0xFF7F7Fu);
    EXPECT_EQ(row[12] & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(row[13] & 0xFFFFFF, 0xFFFFFFu);

    // An opaque picture is copied whole: its alpha and the key are ignored.
    load(one_picture_list("row", 2, 1, {{255, 255, 255, 0}, {10, 20, 30, 7}}, false, 0));
    plat::display_fill(0x123456);
    list.draw("row", 0, 0);
    EXPECT_EQ(plat::back_surface().row(0)[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(plat::back_surface().row(0)[1] & 0xFFFFFF, 0x0A141Eu);
}

TEST_F(PictureListTest, APictureLandsWhereItIsDrawnWhereverItsUnpackingHasGot) {
    const std::vector<Straight> red(4 * 3, Straight{255, 0, 0, 255});
    struct Case {
        int x, y;
        bool seen;  // and where its top-left visible pixel lands, when seen
        int sx, sy;
    } cases[] = {
        {1024, 0, false, 0, 0}, {1023, 0, true, 1023, 0}, {-4, 0, false, 0, 0},   {-3, 0, true, 0, 0},
        {0, 768, false, 0, 0},  {0, 767, true, 0, 767},   {0, -3, false, 0, 0},   {0, -2, true, 0, 0},
        {-3, -2, true, 0, 0},   {1023, 767, true, 1023, 767}, {-5000, 300, false, 0, 0},
    };
    // Drawn at once after loading (the workers may not have it yet), and
    // after the whole list is unpacked: the same pixels.
    for (bool unpacked_first : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (unpacked_first ? ", unpacked first" : ""));
            load(one_picture_list("red", 4, 3, red, false, 0));
            list.unpack_soon();
            if (unpacked_first) {
                list.unpack_all();
                EXPECT_EQ(list.unpacked(), 1u);
            }
            plat::display_fill(0x000000);
            list.draw("red", c.x, c.y);
            int lit = 0;
            for (int y = 0; y < plat::screen_h; ++y)
                for (int x = 0; x < plat::screen_w; ++x) lit += (plat::back_surface().row(y)[x] & 0xFFFFFF) != 0;
            const int shown_w = std::max(0, std::min(c.x + 4, plat::screen_w) - std::max(c.x, 0));
            const int shown_h = std::max(0, std::min(c.y + 3, plat::screen_h) - std::max(c.y, 0));
            EXPECT_EQ(lit, shown_w * shown_h);
            EXPECT_EQ(lit > 0, c.seen);
            if (c.seen) {
                EXPECT_EQ(plat::back_surface().row(c.sy)[c.sx] & 0xFFFFFF, 0xFF0000u);
            }
        }
    // Asking for it by name unpacks it; a name the list lacks is an error,
    // and asking for it first is nothing.
    load(one_picture_list("red", 4, 3, red, false, 0));
    list.unpack_soon("blue");
    EXPECT_EQ(list.find("red").w, 4);
    EXPECT_EQ(list.unpacked(), 1u);
    EXPECT_THROW(list.draw("blue", 5000, 0), plat::Error);
}

TEST_F(PictureListTest, AListLoadedAgainWhileItsPicturesAreUnpackedDrawsOnlyItsOwn) {
    // Many pictures, so the workers are still busy with the old list's when
    // the next one comes; the last list loaded is the one drawn, every time.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<Item> items;
        const uint8_t shade = uint8_t(10 + round);
        for (int i = 0; i < 40; ++i) {
            const std::vector<Straight> px(64 * 64, Straight{shade, uint8_t(i), 0, 255});
            std::vector<uint32_t> stored;
            for (const Straight& p : px) stored.push_back(plat::stored_pixel(p.r, p.g, p.b, p.a, false, 0));
            items.push_back({"p" + std::to_string(i), false, 0, zstd_item(64, 64, stored)});
        }
        load(list_of(items));
        if (round % 2) list.unpack_soon("p39");
        list.unpack_soon();
        for (int i : {39, 0, 17}) {
            const plat::Picture& p = list.find("p" + std::to_string(i));
            EXPECT_EQ(p.argb.at(0) & 0xFFFFFF, uint32_t(shade) << 16 | uint32_t(i) << 8);
        }
    }
    list.unpack_all();
    EXPECT_EQ(list.unpacked(), 40u);
}

TEST_F(PictureListTest, AListReadAheadServesTheLoadOfThatFileOnly) {
    auto red_or_blue = [](uint8_t r, uint8_t b) {
        return one_picture_list("p", 2, 2, std::vector<Straight>(4, Straight{r, 0, b, 255}), false, 0);
    };
    auto colour = [&] { return list.find("p").argb.at(0) & 0xFFFFFF; };
    auto write = [&](const char* file, const std::string& bytes) {
        std::ofstream(dir.path + "/data/" + file, std::ios::binary) << bytes;
    };
    write("a.dat", red_or_blue(255, 0));
    write("b.dat", red_or_blue(0, 255));

    // Read ahead, then loaded: the file as it was read ahead.
    list.read_ahead("data\\a.dat", {"p"});
    write("a.dat", red_or_blue(0, 255));
    list.load("data\\a.dat");
    EXPECT_EQ(colour(), 0xFF0000u);
    // Another file loaded meanwhile: that file, and the one read ahead is
    // read again when it is loaded.
    list.read_ahead("data\\b.dat", {});
    list.load("data\\a.dat");
    EXPECT_EQ(colour(), 0x0000FFu);
    list.load("data\\b.dat");
    EXPECT_EQ(colour(), 0x0000FFu);

    // A file missing or damaged when read ahead says nothing then; its load
    // says what a load without reading ahead says.
    write("bad.dat", "VYSPIC3");
    for (const char* file : {"data\\none.dat", "data\\bad.dat"}) {
        SCOPED_TRACE(file);
        std::string plain, ahead;
        try {
            list.load(file);
        } catch (const plat::Error& e) {
            plain = e.what();
        }
        EXPECT_NO_THROW(list.read_ahead(file, {"p"}));
        try {
            list.load(file);
        } catch (const plat::Error& e) {
            ahead = e.what();
        }
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(ahead, plain);
    }
}

TEST_F(PictureListTest, AListMixingBothCodecsUnpacksEveryPixelAsStored) {
    std::vector<uint32_t> zstd_pixels;
    for (uint32_t i = 0; i < 5 * 2; ++i) zstd_pixels.push_back(i * 0x01020304u);  // zero alpha too
    load(list_of({{"z", true, 0xFFFFFF, zstd_item(5, 2, zstd_pixels)},
                  {"w", false, 0, item_data(4, 3, plat::PictureCodec::webp, webp_crc, webp_4x3)}}));
    const plat::Picture& z = list.find("z");
    EXPECT_EQ(z.argb, plat::Pixels(zstd_pixels.begin(), zstd_pixels.end()));
    const plat::Picture& w = list.find("w");
    ASSERT_EQ(w.w, 4);
    ASSERT_EQ(w.h, 3);
    EXPECT_EQ(w.argb, plat::Pixels(std::begin(webp_pixels), std::end(webp_pixels)));
}

TEST_F(PictureListTest, AWronglyPackedPictureIsRefusedNamingTheFileAndThePicture) {
    std::string turned = webp_4x3;
    turned[60] = char(turned[60] ^ 0x10);
    // A zstd frame without its own checksum (the flag cleared), its pixels
    // stored as they are (they do not pack), one bit of them flipped: it
    // still unpacks, to another pixel.
    std::vector<uint32_t> noise;
    for (uint32_t i = 0, v = 12345; i < 4 * 3; ++i) noise.push_back(v = v * 1103515245u + 12345u);
    std::string flipped = zstd_item(4, 3, noise);
    flipped.back() = char(flipped.back() ^ 0x01);
    {
        std::vector<uint32_t> got(noise.size());
        const size_t n = ZSTD_decompress(got.data(), got.size() * 4, flipped.data() + plat::picture_header_size,
                                         flipped.size() - plat::picture_header_size);
        ASSERT_EQ(n, got.size() * 4) << "the flipped frame must still unpack";
        ASSERT_NE(got, noise);
    }
    struct Case {
        const char* what;
        std::string data;
        bool at_load;         // refused when the list loads, else when first drawn
        const char* message;  // after "t.dat: picture 'w' "
    } cases[] = {
        {"a header larger than the WebP", item_data(4, 4, plat::PictureCodec::webp, webp_crc, webp_4x3), true,
         "is damaged (its pixels do not fill 4 x 4)"},
        {"a header narrower than the WebP", item_data(3, 3, plat::PictureCodec::webp, webp_crc, webp_4x3), true,
         "is damaged (its pixels do not fill 3 x 3)"},
        {"a WebP cut short", item_data(4, 3, plat::PictureCodec::webp, webp_crc, webp_4x3.substr(0, 60)), false,
         "is damaged (its pixels cannot be unpacked)"},
        {"a byte of the WebP turned", item_data(4, 3, plat::PictureCodec::webp, webp_crc, turned), false,
         "is damaged"},
        {"pixels other than the checksummed ones",
         item_data(4, 3, plat::PictureCodec::webp, webp_crc ^ 1, webp_4x3), false,
         "is damaged (its pixels do not match their checksum)"},
        {"an unknown codec", item_data(4, 3, plat::PictureCodec(2), webp_crc, webp_4x3), true,
         "is packed in a way this game does not know (codec 2)"},
        {"a WebP marked as zstd", item_data(4, 3, plat::PictureCodec::zstd, webp_crc, webp_4x3), true,
         "is damaged (its pixels do not fill 4 x 3)"},
        {"a bit of a zstd frame without checksum flipped", flipped, false,
         "is damaged (its pixels do not match their checksum)"},
        {"zstd pixels other than the checksummed ones",
         [&] {
             std::string d = zstd_item(4, 3, noise);
             d[9] = char(d[9] ^ 0x80);
             return d;
         }(),
         false, "is damaged (its pixels do not match their checksum)"},
    };
    // Unpacked when drawn, or by a worker beforehand: the same fault, said
    // when the picture is drawn.
    for (bool by_worker : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (by_worker ? ", by a worker" : ""));
        std::string error;
        try {
            load(list_of({{"w", false, 0, c.data}}));
            EXPECT_FALSE(c.at_load) << "loaded";
            if (by_worker) {
                list.unpack_soon();
                list.unpack_all();
            }
            list.find("w");
        } catch (const plat::Error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find("t.dat: picture 'w' " + std::string(c.message)), std::string::npos) << error;
        if (!c.at_load) {
            EXPECT_EQ(list.unpacked(), 0u);
        }
    }
}

// Pictures are looked up by name, so a list holds each name once; a
// language's picture is drawn where the Czech one is, so it has its size.
TEST_F(PictureListTest, ANameTwiceOrALanguagesPictureOfAnotherSizeIsRefused) {
    const std::vector<uint32_t> px6(6, 0xFF102030u), px8(8, 0xFF405060u);
    const std::string three_by_two = zstd_item(3, 2, px6), two_by_three = zstd_item(2, 3, px6),
                      four_by_two = zstd_item(4, 2, px8);
    const std::string czech = list_of({{"a", false, 0, three_by_two}, {"b", false, 0, four_by_two}});
    struct Case {
        const char* what;
        std::string czech, language;  // no language's list when empty
        const char* said;             // "" when taken
    } cases[] = {
        {"each name once", czech, "", ""},
        {"a language's picture of the same size", czech, list_of({{"a", false, 0, zstd_item(3, 2, px6)}}), ""},
        {"a name twice in the Czech list", list_of({{"a", false, 0, three_by_two}, {"a", false, 0, three_by_two}}), "",
         "cs.dat: picture 'a' is there twice"},
        {"a name twice in the language's list", czech,
         list_of({{"a", false, 0, three_by_two}, {"a", false, 0, three_by_two}}), "en.dat: picture 'a' is there twice"},
        {"a language's picture turned on its side", czech, list_of({{"a", false, 0, two_by_three}}),
         "en.dat: picture 'a' is 2 x 3 pixels, not 3 x 2 as in cs.dat"},
        {"a language's picture of another's size", czech, list_of({{"a", false, 0, four_by_two}}),
         "en.dat: picture 'a' is 4 x 2 pixels, not 3 x 2 as in cs.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> shipped(c.czech.begin(), c.czech.end()), own(c.language.begin(), c.language.end());
        std::string error;
        try {
            list.load_bytes(shipped, "cs.dat", c.language.empty() ? nullptr : &own, "en.dat");
        } catch (const plat::Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.said);
    }
}

// Smooth motion notes each draw with the picture it drew, also the first
// time a picture is drawn in view (unpacked for it then), with the list's
// index and the picture's size; a list loaded anew while notes are taken
// makes them stand no longer for the frame.
TEST_F(PictureListTest, DrawsAreNotedWithTheirPicturesForSmoothMotion) {
    const std::vector<uint32_t> px6(6, 0xFF102030u);
    const std::string file = list_of({{"a", false, 0, zstd_item(3, 2, px6)}, {"b", false, 0, zstd_item(3, 2, px6)}});
    load(file);
    plat::DrawNotes& notes = plat::draw_notes();
    notes = plat::DrawNotes{};
    notes.on = true;
    list.draw("b", -100, 0);  // out of view
    list.draw("a", 10, 20);
    ASSERT_EQ(notes.list.size(), 2u);
    EXPECT_EQ(notes.list[0].index, 1);
    EXPECT_EQ(notes.list[0].x, -100);
    EXPECT_EQ(notes.list[1].index, 0);
    EXPECT_EQ(notes.list[1].pic, &list.find("a"));
    EXPECT_EQ(notes.list[1].w, 3);
    EXPECT_EQ(notes.list[1].h, 2);
    EXPECT_EQ(notes.list[0].list, notes.list[1].list);
    EXPECT_TRUE(notes.whole);
    const uint64_t generation = notes.list[1].generation;
    load(file);
    EXPECT_FALSE(notes.whole);
    list.draw("a", 10, 20);
    EXPECT_NE(notes.list.back().generation, generation);
    notes = plat::DrawNotes{};
}
