// The built game data against the catalogue, and the terrain of every level
// against the level design: starts on the ground, nothing buried in rock.
#include <gtest/gtest.h>

#include "catalogue.h"
#include "platform/bitmap.h"
#include "platform/pictures.h"
#include "platform/sound.h"
#include "shell/runner.h"
#include "support.h"

using namespace testing_support;

namespace {
// Checks the built assets and level set-up, not the rules of play. The catalogue gives the
// expected values: three tests parse it, load the picture lists, wave lists or terrain bitmaps it
// names, and compare them entry by entry. The other two start levels directly, one ticking the
// game until the soldier stands, the other looking up record positions in the terrain bitmaps. The
// tests share the global game state, so each brings up a GameDir and calls start_game before
// touching any data.
catalogue::Catalogue load_catalogue() { return catalogue::load(source_dir() + "/assets/catalogue.txt"); }
}  // namespace

TEST(Data, EveryPictureIsInItsListWithItsKey) {
    GameDir dir;
    start_game(dir);  // the platform is up
    const auto cat = load_catalogue();
    for (const auto& list : cat.piclists) {
        plat::PictureList pl(list.name);
        ASSERT_NO_THROW(pl.load(list.file)) << list.file;
        EXPECT_EQ(pl.size(), list.pics.size()) << list.file;
        for (const auto& pic : list.pics) {
            // An ASSERT, so a missing picture ends the test here and find is only asked for names
            // the list has.
            ASSERT_TRUE(pl.has(pic.name)) << list.file << " lacks " << pic.name;
            const plat::Picture& p = pl.find(pic.name);
            // Any key but Opaque must load as transparent; the exact colour is compared only for
            // White and Black.
            const bool transparent = pic.key != catalogue::Key::Opaque;
            EXPECT_EQ(p.transparent, transparent) << list.file << " " << pic.name;
            if (pic.key == catalogue::Key::White) {
                EXPECT_EQ(p.key, 0xFFFFFFu) << pic.name;
            }
            if (pic.key == catalogue::Key::Black) {
                EXPECT_EQ(p.key, 0x000000u) << pic.name;
            }
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // "pozadi2" counts, a name with "pozadi" further in does not.
            const bool full_screen = pic.name.rfind("pozadi", 0) == 0 || pic.name == "demo" ||
                                     pic.name == "predek1" || pic.name == "popr1";
            if (full_screen) {
                EXPECT_EQ(p.w, 1024) << list.file << " " << pic.name;
                EXPECT_EQ(p.h, 768) << list.file << " " << pic.name;
            }
            EXPECT_GT(p.w, 0);
            EXPECT_GT(p.h, 0);
        }
    }
}

TEST(Data, EveryWaveIsInItsListInOrderWithItsLoopFlag) {
    GameDir dir;
    start_game(dir);
    const auto cat = load_catalogue();
    for (const auto& list : cat.wavelists) {
        plat::WaveList wl(list.name);
        ASSERT_NO_THROW(wl.load(list.file)) << list.file;
        // Must hold before the loop, which asks the list for items by index.
        ASSERT_EQ(wl.size(), list.waves.size()) << list.file;
        for (const auto& w : list.waves) {
            // Looked up by the catalogue's index, so two swapped waves fail even though both are
            // present.
            EXPECT_EQ(wl.item_name(w.index), w.name) << list.file;
            EXPECT_EQ(wl.looped(w.index), w.looped) << list.file << " " << w.name;
        }
    }
}

TEST(Data, EveryTerrainMapIsAFullScreenOfBlackAndWhite) {
    GameDir dir;
    start_game(dir);
    const auto cat = load_catalogue();
    ASSERT_EQ(cat.terrains.size(), 16u);
    for (const auto& t : cat.terrains) {
        plat::Bitmap b;
        ASSERT_NO_THROW(b.load(t)) << t;
        EXPECT_EQ(b.width(), 1024) << t;
        EXPECT_EQ(b.height(), 768) << t;
        int solid = 0;
        // Every fourth pixel both ways is enough here: 256 x 192 = 49152 samples, of which one
        // solid one passes.
        for (int y = 0; y < b.height(); y += 4)
            for (int x = 0; x < b.width(); x += 4) solid += b.solid(x, y);
        EXPECT_GT(solid, 0) << t << " has no ground at all";
    }
}

TEST(Data, EveryLevelStartsOnTheGroundUnhurt) {
    GameDir dir("9\r\n");
    start_game(dir);
    for (int level = 1; level <= 6; ++level) {
        start_level_directly(level);
        const int start_y = game.soldier_y;
        // -1 means not landed yet, since 0 is a valid result: on the ground after the first tick.
        int landed_at = -1;
        for (int t = 0; t < 25; ++t) {
            tick();
            if (game.on_ground && landed_at < 0) landed_at = t;
        }
        EXPECT_GE(landed_at, 0) << "level " << level << " never lands";
        // Landing once is not enough; he must still be standing after the 25th tick.
        EXPECT_TRUE(game.on_ground) << "level " << level;
        EXPECT_FALSE(game.soldier_dead) << "level " << level;
        EXPECT_EQ(game.health, 200) << "level " << level;
        // y grows downwards, so this limits the drop from the start: 79 px passes, 80 fails.
        EXPECT_LT(game.soldier_y - start_y, 80) << "level " << level;
        EXPECT_EQ(game.level, level);
    }
}

TEST(Data, PickupsAndCreaturesAreNotInsideTheRock) {
    GameDir dir("9\r\n");
    start_game(dir);
    auto check = [](const char* map_file, const actor& a, const std::string& what) {
        plat::Bitmap map;
        map.load(map_file);
        // The map is loaded before this test, so even a record off the screen needs a valid map
        // name. Coordinates run to 1023 and 767; beyond them there is no pixel to ask for.
        if (a.x < 0 || a.y < 0 || a.x >= 1024 || a.y >= 768) return;  // off the screen
        EXPECT_FALSE(map.solid(a.x, a.y)) << what << " at " << a.x << "," << a.y << " in " << map_file;
    };
    // Slot 0 is a filler so that a section number indexes its map directly: section 3 gives
    // poz3.bmp.
    const char* level1_maps[8] = {"", "levely/poz1.bmp", "levely/poz2.bmp", "levely/poz3.bmp", "levely/poz4.bmp",
                                  "levely/poz5.bmp", "levely/poz6.bmp", "levely/poz7.bmp"};
    const char* level3_maps[6] = {"", "levely/poz3_1.bmp", "levely/poz3_2.bmp", "levely/poz3_3.bmp",
                                  "levely/poz3_4.bmp", "levely/poz3_5.bmp"};
    start_level_directly(1);
    for (const actor& a : game.ammo_pickups)
        if (a.section) check(level1_maps[a.section], a, "level 1 ammunition");
    for (const actor& a : game.weapon_pickups) check(level1_maps[a.section], a, "level 1 weapon");
    for (const actor& a : game.crawlers)
        if (a.section) check(level1_maps[a.section], a, "level 1 crawler");
    // Starting a level sets up the same global arrays anew, so each level's checks must finish
    // before the next start.
    start_level_directly(3);
    for (const actor& a : game.ammo_pickups)
        if (a.section) check(level3_maps[a.section], a, "level 3 ammunition");
    check(level3_maps[5], game.weapon_pickups[0], "level 3 weapon");
    start_level_directly(2);
    // The record's own x is replaced by 500, which keeps it from being skipped as off the screen
    // sideways; only its height is tested, in that one column.
    for (const actor& a : game.creatures) check("levely/poz2_1.bmp", actor{500, a.y}, "level 2 runner");
    start_level_directly(6);
    for (const actor& a : game.creatures) check("levely/poz6_1.bmp", actor{500, a.y}, "level 6 wolf");
    for (const actor& a : game.ammo_pickups) check("levely/poz6_1.bmp", actor{500, a.y}, "level 6 ammunition");  // world x: the height matters
}
