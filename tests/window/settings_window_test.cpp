// The settings screen in a real window (SDL's dummy video driver, the dummy
// sound driver): keys typed on the keyboard and the mouse change a level and
// a key binding, the file keeps them, and after a restart they are in force:
// on the mixer, and the new key stands for the game's key while the old one
// stands for nothing. The pause, the quit prompt and the loss of the focus
// hold every sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/error.h"
#include "env.h"
#include "platform/input.h"
#include "platform/probes.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "state/data.h"

namespace fs = std::filesystem;

namespace {

// The game started in a window, as main() starts it, with its settings file.
void start(const std::string& settings_path) {
    plat::Options o;
    o.windowed = true;
    plat::init(o);
    plat::set_game_dir(VYSADEK_GAME_DIR);
    plat::progress_in_memory("1\r\n", "the test's progress");
    std::vector<std::string> warnings;
    settings_start(plat::read_settings_file(settings_path, warnings), settings_path);
    EXPECT_TRUE(warnings.empty());
    game = Game{};
    create();
    init();
}

// One tick as the window's runner runs it: the window's events one by one,
// then the timer.
void frame() {
    plat::pump_events();
    deliver_window_events();
    Timer1Timer();
}

void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

// A key of the keyboard pressed and let go.
void type(const char* key) {
    plat::inject_physical_key(plat::key_from_name(key), true);
    frame();
    plat::inject_physical_key(plat::key_from_name(key), false);
    frame();
}

void pointer(plat::InputEvent::Kind kind, int x, int y) {
    plat::InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    plat::inject_events({e});
    frame();
}

// The game keys a keyboard key arrives as, now.
std::vector<int> arrives_as(const char* key) {
    plat::inject_physical_key(plat::key_from_name(key), true);
    plat::inject_physical_key(plat::key_from_name(key), false);
    plat::pump_events();
    std::vector<int> keys;
    for (plat::InputEvent m; plat::pop_mouse_event(m);)
        if (m.kind == plat::InputEvent::Key && m.down) keys.push_back(m.vk);
    return keys;
}

}  // namespace

TEST(WindowSettings, ALevelAndAKeyChangedOnTheScreenAreKeptAndInForceAfterARestart) {
    const fs::path dir = fs::temp_directory_path() / ("vysadek-window-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string path = (dir / "vysadek" / "settings.ini").string();

    start(path);
    type("esc");  // the title
    frames(21);   // the key lock
    ASSERT_TRUE(game.in_menu);
    // The mouse: onto the menu's settings plate, and a click.
    plat::set_pointer_position(game.menu_mouse_x, game.menu_mouse_y);
    pointer(plat::InputEvent::Move, 720, 730);
    pointer(plat::InputEvent::Press, 720, 730);
    pointer(plat::InputEvent::Release, 720, 730);
    ASSERT_TRUE(settings_shown());
    // The keyboard: the effects two steps down, then the jump's key.
    type("down");
    type("left");
    type("left");
    // The window, the scaling, the motion, the language, the touch controls'
    // size and transparency, walking left and right, the jump.
    for (int i = 0; i < 9; ++i) type("down");
    type("enter");
    type("j");
    type("esc");
    EXPECT_FALSE(settings_shown());
    EXPECT_TRUE(game.in_menu);
    plat::shutdown();

    std::vector<std::string> warnings;
    const plat::Settings kept = plat::read_settings_file(path, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(kept.effects_volume, 80);
    EXPECT_EQ(kept.music_volume, 100);
    EXPECT_EQ(kept.keys[plat::Jump], plat::key_from_name("j"));

    start(path);
    EXPECT_EQ(current_settings(), kept);
    ASSERT_TRUE(plat::audio_active()) << "SDL's dummy sound driver did not open";
    int effects = 0, music = 0;
    plat::mixer_volumes(effects, music);
    EXPECT_EQ(effects, 82);  // 80 % squared of 128
    EXPECT_EQ(music, 64);    // full level, mixed at half before the limiter
    // In the menu keys are read by their names; in play J jumps and the up
    // arrow stands for nothing, while recordings still name the game's key.
    EXPECT_EQ(arrives_as("j"), std::vector<int>{plat::vk_letter('j')});
    start_level_directly(1);
    frames(25);
    EXPECT_EQ(arrives_as("j"), std::vector<int>{plat::VK_UP});
    EXPECT_EQ(arrives_as("up"), std::vector<int>{});
    EXPECT_EQ(arrives_as("left"), std::vector<int>{plat::VK_LEFT});

    // The pause holds every sound, the jungle's loops included, until play
    // goes on.
    int sounding = 0, waiting = 0;
    plat::mixer_channels(sounding, waiting);
    EXPECT_GT(sounding, 0);
    EXPECT_EQ(waiting, 0);
    EXPECT_FALSE(plat::sounds_held());
    type("p");
    ASSERT_TRUE(game.paused);
    EXPECT_TRUE(plat::sounds_held());
    plat::mixer_channels(sounding, waiting);
    EXPECT_EQ(waiting, sounding);
    EXPECT_GT(waiting, 0);
    frames(25);
    type("esc");
    frame();
    EXPECT_FALSE(game.paused);
    EXPECT_FALSE(plat::sounds_held());
    plat::mixer_channels(sounding, waiting);
    EXPECT_EQ(waiting, 0);
    EXPECT_GT(sounding, 0);
    // So does the quit prompt; leaving it for the menu, the level's loops
    // are stopped before anything sounds again, and the menu's music plays.
    frames(21);
    type("esc");
    EXPECT_TRUE(game.quit_prompt);
    EXPECT_TRUE(plat::sounds_held());
    frames(21);
    type("a");
    EXPECT_TRUE(game.in_menu);
    EXPECT_FALSE(plat::sounds_held());
    plat::mixer_channels(sounding, waiting);
    EXPECT_EQ(sounding, 0);
    EXPECT_TRUE(plat::music_playing());
    start_level_directly(1);
    frames(25);
    // So does the loss of the window's focus, whatever the game shows.
    plat::InputEvent focus;
    focus.kind = plat::InputEvent::FocusLost;
    plat::inject_events({focus});
    frame();
    EXPECT_TRUE(game.paused);
    EXPECT_TRUE(plat::sounds_held());
    plat::shutdown();
    fs::remove_all(dir);
}

// A game pad alone: B opens the screen from the menu, the cross chooses and
// changes, A picks the chosen row, Back leaves.
TEST(WindowSettings, AGamePadOpensAndWorksTheScreen) {
    // The dummy window never has the focus; the pad counts anyway.
    testenv::set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    const fs::path dir = fs::temp_directory_path() / ("vysadek-pad-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "settings.ini").string();
    std::ofstream(path) << "fullscreen = no\n";
    start(path);
    if (!plat::attach_virtual_pad()) {
        plat::shutdown();
        GTEST_SKIP() << "no virtual game pad in this SDL";
    }
    frame();  // the pad is plugged in
    const int A = 0, B = 1, BACK = 4, UP = 11, DOWN = 12, LEFT = 13;
    auto button = [](int b) {
        plat::set_virtual_pad_button(b, true);
        frame();
        plat::set_virtual_pad_button(b, false);
        frame();
    };
    button(BACK);  // leaves the title as ESC does
    frames(21);
    ASSERT_TRUE(game.in_menu);
    button(B);
    ASSERT_TRUE(settings_shown());
    button(DOWN);
    button(DOWN);
    const bool was_fullscreen = plat::fullscreen();
    button(A);  // the window's row
    EXPECT_NE(plat::fullscreen(), was_fullscreen);
    button(UP);
    button(LEFT);  // the effects a step down
    EXPECT_EQ(current_settings().effects_volume, 90);
    button(BACK);
    EXPECT_FALSE(settings_shown());
    plat::shutdown();
    std::vector<std::string> warnings;
    const plat::Settings kept = plat::read_settings_file(path, warnings);
    EXPECT_EQ(kept.effects_volume, 90);
    EXPECT_TRUE(kept.fullscreen);
    fs::remove_all(dir);
}
