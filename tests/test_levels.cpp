// Level loading: start values, entering versus restarting, the progress file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "levels/levels.h"
#include "platform/journal.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "support.h"

using namespace testing_support;

// Drives level loading through call_loader, start_level_directly and restart_level, then checks
// the shared game object and the progress file. GameDir puts its string into the progress file,
// and start_game must come after it because start-up reads the number of open levels from there.
// Fields get values unlike a level's start values before a load, so a match afterwards proves that
// the loader wrote them.
TEST(Levels, StartValuesPerLevel) {
    struct Case {
        int level, x, y, weapon, owned, section;
    } cases[] = {
        {1, 552, 460, 1, 1, 1}, {2, 500, 683, 3, 3, 77}, {3, 50, 650, 3, 3, 1},
        {4, 500, 559, 4, 4, 77}, {5, 500, 400, 4, 5, 77}, {6, 500, 583, 4, 5, 77},
    };
    GameDir dir("9\r\n");
    start_game(dir);
    for (const Case& c : cases) {
        // 77 is a marker: rows that expect 77 prove that section was left alone, while levels 1
        // and 3 must replace it with 1.
        game.section = 77;  // levels 2, 4, 5 and 6 leave it alone
        game.ammo_shotgun = 1;
        game.health = 3;
        game.world_x = -700;
        game.trigger_held = true;
        game.aim = 12;
        call_loader(c.level);
        EXPECT_EQ(game.level, c.level);
        EXPECT_EQ(game.soldier_x, c.x) << c.level;
        EXPECT_EQ(game.soldier_y, c.y) << c.level;
        EXPECT_EQ(game.weapon, c.weapon) << c.level;
        EXPECT_EQ(game.weapons_owned, c.owned) << c.level;
        EXPECT_EQ(game.section, c.section) << c.level;
        EXPECT_EQ(game.health, 200);
        EXPECT_EQ(game.jump_phase, 30);
        EXPECT_FALSE(game.on_ground);
        EXPECT_EQ(game.ammo_shotgun, 4);
        EXPECT_EQ(game.ammo_rpg, 3);
        EXPECT_EQ(game.world_x, 0);
        EXPECT_EQ(game.rocket_x, -100);
        EXPECT_EQ(game.explosion_frame, 20);
        EXPECT_TRUE(game.trigger_held);  // not touched by a level start
        EXPECT_EQ(game.aim, 12);
        EXPECT_EQ(game.terrain_map.width(), 1024);
        EXPECT_EQ(game.terrain_map.height(), 768);
    }
}

TEST(Levels, LevelTablesSample) {
    GameDir dir("9\r\n");
    start_game(dir);
    call_loader(1);
    EXPECT_EQ(game.ammo_pickups[8].y, 776);
    EXPECT_EQ(game.ammo_pickups[5].section, 0);  // never appears
    EXPECT_EQ(game.weapon_pickups[1].section, 7);
    EXPECT_EQ(game.creatures[2].x, 905);
    EXPECT_EQ(game.flyers[3].aux, 5);
    EXPECT_EQ(game.flyers[4].section, 0);
    EXPECT_EQ(game.impacts[10].frame, 50);
    // The loads follow one another in the same running game, so each has to overwrite the tables
    // of the one before.
    call_loader(4);
    EXPECT_EQ(game.objects[5].x, 4300);
    EXPECT_EQ(game.ammo_pickups[11].x, 6630);
    EXPECT_EQ(game.elevator_y, -180);
    EXPECT_TRUE(game.creatures_held);
    call_loader(5);
    EXPECT_EQ(game.ammo_pickups[5].y, -3990);
    EXPECT_EQ(game.creatures[3].x, 40);
    EXPECT_EQ(game.objects[4].x, 1400);
    call_loader(6);
    EXPECT_EQ(game.ammo_pickups[11].x, 6100);
    // Checked by range: x runs from 1500 up to but not including 1800, speed from 10 up to but not
    // including 30.
    for (const snowflake& s : game.snowflakes) {
        EXPECT_GE(s.x, 1500);
        EXPECT_LT(s.x, 1800);
        EXPECT_GE(s.speed, 10);
        EXPECT_LT(s.speed, 30);
    }
}

TEST(Levels, RestartKeepsTheListsAndSkipsTheLoadingScreen) {
    GameDir dir("9\r\n");
    start_game(dir);
    start_level_directly(3);
    // Moves away from level 3's start values, so section going from 4 to 1 and soldier_x from 700
    // to 50 can come only from the restart.
    game.section = 4;
    game.soldier_x = 700;
    game.bars_hits = 12;
    game.door_sound_on = true;
    plat::journal().enabled = true;
    plat::journal().events.clear();
    restart_level();
    plat::journal().enabled = false;
    EXPECT_EQ(game.loading_frames, 0);
    EXPECT_EQ(game.section, 1);
    EXPECT_EQ(game.soldier_x, 50);
    EXPECT_EQ(game.soldier_y, 650);
    EXPECT_EQ(game.bars_hits, 0);
    EXPECT_FALSE(game.door_sound_on);
    // Entering another level shows the loading screen.
    call_loader(4);
    EXPECT_EQ(game.loading_frames, 300);
}

TEST(Levels, ProgressFileIsRewrittenOnlyUpward) {
    {  // holding 2: entering 3 writes "3" CR LF; re-entering 2 reads 3 and leaves it
        GameDir dir("2\r\n");
        start_game(dir);
        EXPECT_EQ(game.levels_open, 2);
        call_loader(2);
        EXPECT_EQ(dir.read_progress(), "2\r\n");
        call_loader(3);
        EXPECT_EQ(dir.read_progress(), "3\r\n");
        EXPECT_EQ(game.levels_open, 3);
        call_loader(2);
        EXPECT_EQ(dir.read_progress(), "3\r\n");
        EXPECT_EQ(game.levels_open, 3);
    }
    {  // holding 9: never written
        // Comparing the whole text afterwards shows that the words behind the 9 and the second
        // line survive too.
        GameDir dir("9 and more\r\nsecond line\r\n");
        start_game(dir);
        EXPECT_EQ(game.levels_open, 9);
        for (int n = 1; n <= 6; ++n) call_loader(n);
        EXPECT_EQ(dir.read_progress(), "9 and more\r\nsecond line\r\n");
    }
    {  // a number changed on disk while the game runs is taken over on entering 2..6
        GameDir dir("1\r\n");
        start_game(dir);
        // The temporary stream closes at the end of this statement, so the 5 is on disk before the
        // loader runs. Start-up read 1; a loader that compared level 2 with that 1 would write 2
        // over the 5.
        std::ofstream(dir.progress_path(), std::ios::binary) << "5\r\n";
        call_loader(2);
        EXPECT_EQ(game.levels_open, 5);
    }
    {  // level 1 never touches it
        // 0 is below 1, so the upward rule alone would write 1 here.
        GameDir dir("0\r\n");
        start_game(dir);
        call_loader(1);
        EXPECT_EQ(dir.read_progress(), "0\r\n");
    }
}

TEST(Levels, MissingOrDamagedProgressCountsAsOne) {
    for (const char* content : {(const char*)nullptr, "", "abc\r\n", "\r\n4\r\n", "99999999999\r\n"}) {
        GameDir dir(content);
        start_game(dir);  // start-up goes on
        EXPECT_EQ(game.levels_open, 1) << (content ? content : "<missing>");
        EXPECT_TRUE(game.title_screen);
        EXPECT_EQ(game.level, 1);
        call_loader(2);  // the next update writes a proper file
        EXPECT_EQ(dir.read_progress(), "2\r\n");
        EXPECT_TRUE(temporaries_beside(dir.progress_path()).empty());
    }
}
