// Pictures as the game draws them from a list file: the stored pixels, the
// drawing rule (key colour, partial alpha, opaque copy) and the rule that a
// picture wholly off the screen is never unpacked.
#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>

#include "platform/display.h"
#include "platform/error.h"
#include "platform/pictures.h"
#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Straight {
    uint8_t r, g, b, a;
};

std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A list file of one picture w x h, stored as the data tool stores it.
std::string one_picture_list(const std::string& name, int w, int h, const std::vector<Straight>& px,
                             bool transparent, uint32_t key) {
    std::vector<uint32_t> stored;
    for (const Straight& p : px) stored.push_back(plat::stored_pixel(p.r, p.g, p.b, p.a, transparent, key));
    std::string packed(ZSTD_compressBound(stored.size() * 4), '\0');
    packed.resize(ZSTD_compress(packed.data(), packed.size(), stored.data(), stored.size() * 4, 3));
    const std::string data = le32(uint32_t(w)) + le32(uint32_t(h)) + packed;
    std::string s(plat::picture_list_magic, 8);
    s += le32(1);
    s += {char(name.size()), '\0'};
    s += name;
    s += char(transparent ? 1 : 0);
    s += {char(key >> 16), char(key >> 8), char(key)};
    return s + le32(uint32_t(data.size())) + data;
}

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

TEST_F(PictureListTest, APictureIsUnpackedOnlyWhenSomeOfItIsOnTheScreen) {
    const std::vector<Straight> red(4 * 3, Straight{255, 0, 0, 255});
    struct Case {
        int x, y;
        bool seen;  // and where its one visible pixel lands, when seen
        int sx, sy;
    } cases[] = {
        {1024, 0, false, 0, 0}, {1023, 0, true, 1023, 0}, {-4, 0, false, 0, 0},   {-3, 0, true, 0, 0},
        {0, 768, false, 0, 0},  {0, 767, true, 0, 767},   {0, -3, false, 0, 0},   {0, -2, true, 0, 0},
        {-3, -2, true, 0, 0},   {1023, 767, true, 1023, 767}, {-5000, 300, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        load(one_picture_list("red", 4, 3, red, false, 0));
        plat::display_fill(0x000000);
        list.draw("red", c.x, c.y);
        EXPECT_EQ(list.unpacked(), c.seen ? 1u : 0u);
        if (c.seen) {
            EXPECT_EQ(plat::back_surface().row(c.sy)[c.sx] & 0xFFFFFF, 0xFF0000u);
        }
    }
    // Asking for it by name unpacks it; a name the list lacks is an error.
    load(one_picture_list("red", 4, 3, red, false, 0));
    EXPECT_EQ(list.find("red").w, 4);
    EXPECT_EQ(list.unpacked(), 1u);
    EXPECT_THROW(list.draw("blue", 5000, 0), plat::Error);
}
