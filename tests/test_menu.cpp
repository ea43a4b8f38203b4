// The main menu's hover boxes, the help area, the loading screen.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "support.h"

using namespace testing_support;

// Checks the main menu and the loading screen by setting pointer and state in the shared game
// object, running a tick and searching the events that tick_events returns. Each test clears
// title_screen after start_game, which leaves the title showing, and before the first tick. Many
// positions sit right at a box edge, so a hit test that is off by one pixel fails.
TEST(Menu, HoverBoxesAreExclusiveOnAllSidesAndClosedMissionsAreMarked) {
    struct Case {
        int x, y, levels_open;
        // 0 means that no mission is hovered. A closed mission still becomes the choice: at
        // 800,100 with two levels open it is 3, but the pointer stays kur1 and the ne picture is
        // drawn.
        int choice;
        const char* pointer;
        const char* ne_at;      // "ne" drawn here, or nullptr
        const char* caption;    // caption text, or nullptr
    } cases[] = {
        {100, 150, 1, 1, "kur2", nullptr, "[\"text\",\"Záchranná mise\",10,300]"},
        {220, 150, 6, 0, "kur1", nullptr, nullptr},  // right edge
        {10, 150, 6, 0, "kur1", nullptr, nullptr},   // left edge
        {100, 300, 6, 0, "kur1", nullptr, nullptr},  // bottom edge
        {100, 20, 6, 0, "kur1", nullptr, nullptr},   // top edge
        {100, 21, 1, 1, "kur2", nullptr, nullptr},
        {800, 100, 2, 3, "kur1", "[\"pic\",\"zelvan\",\"ne\",750,50]", "[\"text\",\"Pěkné to tu máte..\",750,300]"},
        {800, 100, 3, 3, "kur2", nullptr, "Pěkné to tu máte.."},
        {500, 500, 4, 5, "kur1", "[\"pic\",\"zelvan\",\"ne\",400,400]", "[\"text\",\"jde to ztuha...\",400,650]"},
        {959, 629, 6, 6, "kur2", nullptr, "[\"text\",\"Boj o život..\",750,650]"},
        {100, 640, 9, 0, "kur1", nullptr, nullptr},  // between rows
    };
    GameDir dir;
    start_game(dir);
    game.title_screen = false;
    for (const Case& c : cases) {
        game.levels_open = c.levels_open;
        game.menu_mouse_x = c.x;
        game.menu_mouse_y = c.y;
        auto ev = tick_events();
        EXPECT_EQ(game.menu_choice, c.choice) << c.x << "," << c.y;
        // The expected text joins name and position, as in "kur2",100,150, so the pointer picture
        // must be drawn exactly where the mouse is.
        EXPECT_TRUE(has_event(ev, std::string("\"") + c.pointer + "\"," + std::to_string(c.x) + "," +
                                      std::to_string(c.y)))
            << c.x << "," << c.y;
        EXPECT_EQ(has_event(ev, "\"ne\""), c.ne_at != nullptr) << c.x << "," << c.y;
        if (c.ne_at) {
            EXPECT_TRUE(has_event(ev, c.ne_at));
        }
        // Null here means not checked, unlike ne_at, where null requires the picture to be absent.
        if (c.caption) {
            EXPECT_TRUE(has_event(ev, c.caption)) << c.x << "," << c.y;
        }
        EXPECT_TRUE(has_event(ev, "\"lev6\""));
    }
}

TEST(Menu, HelpAreaShowsOnlyTheControls) {
    GameDir dir;
    start_game(dir);
    game.title_screen = false;
    // 383 and 701 are the first positions inside the area, 382 and 700 the last ones before it;
    // 540 is already past the right edge.
    for (auto [x, y, help] : {std::tuple{450, 720, true}, {383, 701, true}, {382, 720, false},
                              {540, 720, false}, {450, 700, false}}) {
        game.menu_mouse_x = x;
        game.menu_mouse_y = y;
        auto ev = tick_events();
        EXPECT_EQ(has_event(ev, "\"ovladani\",50,100"), help) << x << "," << y;
        EXPECT_EQ(has_event(ev, "\"lev1\""), !help) << x << "," << y;
        if (help) {
            EXPECT_EQ(game.menu_choice, 0);
            EXPECT_TRUE(has_event(ev, "\"kur1\""));
            EXPECT_FALSE(has_event(ev, "[\"text\""));
        }
    }
}

TEST(Menu, MenuStopsTheLevelLoopsAndClearsTheDeathCount) {
    GameDir dir;
    start_game(dir);
    game.title_screen = false;
    // The stops depend on the level being left: waves 0 to 3 stop in all three cases, 4 for levels
    // 3 and 4, and 6 for level 4 alone.
    for (auto [level, stops4, stops6] : {std::tuple{1, false, false}, {3, true, false}, {4, true, true}}) {
        game.level = level;
        game.death_frames = 33;
        auto ev = tick_events();
        for (int w = 0; w < 4; ++w)
            EXPECT_TRUE(has_event(ev, "[\"wave\",\"dily\"," + std::to_string(w) + ",\"stop\"]"));
        EXPECT_EQ(has_event(ev, "[\"wave\",\"dily\",4,\"stop\"]"), stops4) << level;
        EXPECT_EQ(has_event(ev, "[\"wave\",\"dily\",6,\"stop\"]"), stops6) << level;
        EXPECT_EQ(game.death_frames, 0);
    }
}

TEST(Menu, LoadingBarShrinksToNothingThenPlayStarts) {
    GameDir dir;
    start_game(dir);
    game.title_screen = false;
    game.in_menu = false;
    ASSERT_EQ(game.loading_frames, 300);
    auto first = tick_events();
    EXPECT_TRUE(has_event(first, "[\"pic\",\"zelvan\",\"cedule1\",165,155]"));
    EXPECT_TRUE(has_event(first, "[\"text\",\"Nahrávám data...\",10,670]"));
    EXPECT_TRUE(has_event(first, "[\"rect\",0,700,299,710]"));
    // The first tick counted 300 down to 299 and drew that width; 298 more leave 1, and the next
    // one reaches 0, where no bar is drawn.
    ticks(298);
    auto last = tick_events();
    EXPECT_EQ(game.loading_frames, 0);
    EXPECT_FALSE(has_event(last, "[\"rect\""));  // zero length
    auto play = tick_events();
    EXPECT_TRUE(has_event(play, "život"));
}

// The settings plate has a box of its own: lit with the pointer inside it,
// exclusive on all sides, never a mission's choice nor the controls help.
TEST(Menu, TheSettingsPlateIsLitOnlyInsideItsOwnBox) {
    GameDir dir;
    start_game(dir);
    game.title_screen = false;
    // The box is lit from 641 to 811 across and from 705 to 761 down; 640, 812, 704 and 762 are
    // already outside.
    for (auto [x, y, inside] : {std::tuple{641, 705, true}, {811, 761, true}, {725, 735, true}, {640, 730, false},
                                {812, 730, false}, {725, 704, false}, {725, 762, false}, {600, 730, false}}) {
        game.menu_mouse_x = x;
        game.menu_mouse_y = y;
        auto ev = tick_events();
        EXPECT_EQ(has_event(ev, "\"nastaveni\",640,704"), inside) << x << "," << y;
        EXPECT_EQ(has_event(ev, "\"kur2\""), inside) << x << "," << y;
        // Inside the plate kur2 is drawn while the choice stays 0, so that pointer picture alone
        // does not mean that a mission is chosen.
        EXPECT_EQ(game.menu_choice, 0) << x << "," << y;
        EXPECT_FALSE(has_event(ev, "\"ovladani\"")) << x << "," << y;
    }
}
