// The touch screen in a window (SDL's dummy video driver), the system's
// finger events put into the queue as the system would: taps go through the
// title, the menu and the settings into a mission; the on-screen controls
// become the game's own keys, buttons, wheel and pointer moves, several
// fingers at once, each by its id; a touch on a control is no click in the
// picture; the controls go at a key and come back at a touch; and they are
// drawn in the window only, never into the game's frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/display.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/journal.h"
#include "platform/probes.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/touch.h"
#include "platform/sound.h"
#include "shell/runner.h"
#include "shell/script.h"
#include "shell/trace.h"
#include "shell/shell.h"
#include "state/data.h"

namespace fs = std::filesystem;
using C = plat::TouchControl;

namespace {

// A finger's event at a place given as fractions of the window.
void finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 3) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A place in the game's picture, in a window as large as the picture.
float gx(int x) { return (float(x) + 0.5f) / plat::screen_w; }
float gy(int y) { return (float(y) + 0.5f) / plat::screen_h; }

void place_of(C c, float& x, float& y) { ASSERT_TRUE(plat::touch_control_place(c, x, y)) << int(c); }

std::string describe(const plat::InputEvent& e) {
    static const char* const buttons[] = {"left", "right", "middle"};
    switch (e.kind) {
        case plat::InputEvent::Key:
            return std::string(plat::key_name(e.vk) ? plat::key_name(e.vk) : "?") + (e.down ? " down" : " up");
        case plat::InputEvent::Move: return "move " + std::to_string(e.x) + " " + std::to_string(e.y);
        case plat::InputEvent::Press: return std::string("press ") + buttons[e.button];
        case plat::InputEvent::Release: return std::string("release ") + buttons[e.button];
        case plat::InputEvent::Wheel: return e.wheel > 0 ? "wheel +1" : "wheel -1";
        case plat::InputEvent::FocusLost: return "focus lost";
    }
    return "?";
}

// What reaches the game in one tick of a window run on the given screen:
// the tick's touch, then the window's events (not delivered to the game).
std::string tick_on(plat::TouchScreen screen) {
    plat::touch_tick(screen);
    plat::pump_events();
    std::string out;
    for (plat::InputEvent e; plat::pop_mouse_event(e);) out += (out.empty() ? "" : ", ") + describe(e);
    return out;
}

// One tick of the game as the window's runner runs it.
void frame() {
    plat::touch_tick(touch_screen_now());
    plat::pump_events();
    deliver_window_events();
    Timer1Timer();
}

void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

void tap(float x, float y, SDL_FingerID id = 1) {
    finger(SDL_FINGERDOWN, id, x, y);
    frame();
    finger(SDL_FINGERUP, id, x, y);
    frames(3);
}

class Touch : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Options o;
        o.windowed = true;
        plat::init(o);
        plat::set_game_dir(VYSADEK_GAME_DIR);
        plat::progress_in_memory("1\r\n", "the test's progress");
        settings_start(plat::Settings{}, "");
        game = Game{};
        create();
        init();
        plat::note_device(plat::Device::keyboard);
    }
    void TearDown() override {
        plat::release_all_keys();
        plat::shutdown();
    }
};

}  // namespace

TEST_F(Touch, TapsGoThroughTheTitleTheMenuAndTheSettingsIntoAMission) {
    frames(2);
    tap(0.9f, 0.1f);  // anywhere on the title
    ASSERT_FALSE(game.title_screen);
    ASSERT_TRUE(game.in_menu);
    frames(21);  // the key lock
    EXPECT_FALSE(plat::touch_controls_shown()) << "the menu is tapped, it has no controls";

    // The settings plate, then the controls' size one step up, then back.
    tap(gx(726), gy(733));
    ASSERT_TRUE(settings_shown());
    tap(gx(560), gy(86 + 6 * 30 + 12));  // the size row
    EXPECT_EQ(current_settings().touch_size, 120);
    tap(gx(200), gy(668 + 12));  // back
    ASSERT_FALSE(settings_shown());
    ASSERT_TRUE(game.in_menu);
    frames(21);

    // A tap on the first mission: its move reaches the menu a tick before
    // its press, so the menu picks what the tap is on.
    tap(gx(115), gy(160));
    EXPECT_FALSE(game.in_menu);
    EXPECT_EQ(game.level, 1);
}

TEST_F(Touch, EveryControlArrivesAsTheInputItStandsFor) {
    using S = plat::TouchScreen;
    plat::resize_window(1688, 780);  // a phone on its side, twice over
    tick_on(S::play);
    plat::set_pointer_position(500, 300);
    struct Case {
        S screen;
        C control;
        std::string down, held, up;  // at the touch, in the tick after, at the lift
    } cases[] = {
        {S::play, C::walk_left, "left down", "", "left up"},
        {S::play, C::walk_right, "right down", "", "right up"},
        {S::play, C::jump, "press right", "", "release right"},
        {S::play, C::fire, "press left", "", "release left"},
        // The aim moves each tick it is held, the tick of the lift too
        // (the tick's step comes before the window's events).
        {S::play, C::aim_up, "", "move 500 292", "move 500 284"},
        {S::play, C::aim_down, "", "move 500 292", "move 500 300"},
        {S::play, C::weapon_before, "wheel -1", "", ""},
        {S::play, C::weapon_after, "wheel +1", "", ""},
        {S::play, C::pause, "p down", "", "p up"},
        {S::play, C::escape, "esc down", "", "esc up"},
        {S::pause, C::carry_on, "p down", "", "p up"},
        {S::pause, C::settings, "f2 down", "", "f2 up"},
        {S::prompt, C::yes, "a down", "", "a up"},
        {S::prompt, C::escape, "esc down", "", "esc up"},
    };
    for (const Case& c : cases) {
        tick_on(c.screen);
        float x = 0, y = 0;
        place_of(c.control, x, y);
        finger(SDL_FINGERDOWN, 7, x, y);
        EXPECT_EQ(tick_on(c.screen), c.down) << int(c.control);
        EXPECT_EQ(tick_on(c.screen), c.held) << int(c.control);
        finger(SDL_FINGERUP, 7, x, y);
        EXPECT_EQ(tick_on(c.screen), c.up) << int(c.control);
    }
    // A hit area is larger than the button drawn: a touch just off the
    // jump button's edge (its radius is 0.07 of the window's height here)
    // still jumps.
    tick_on(S::play);
    float x = 0, y = 0;
    place_of(C::jump, x, y);
    finger(SDL_FINGERDOWN, 8, x, y - 0.085f);
    EXPECT_EQ(tick_on(S::play), "press right");
    finger(SDL_FINGERUP, 8, x, y - 0.085f);
    EXPECT_EQ(tick_on(S::play), "release right");
}

TEST_F(Touch, TwoFingersWalkAndFireAtOnceEachByItsOwnId) {
    using S = plat::TouchScreen;
    plat::resize_window(1688, 780);
    tick_on(S::play);
    float wx = 0, wy = 0, fx = 0, fy = 0, rx = 0, ry = 0;
    place_of(C::walk_left, wx, wy);
    place_of(C::walk_right, rx, ry);
    place_of(C::fire, fx, fy);
    plat::set_pointer_position(500, 300);
    // Two devices' numbers, and fingers that only their ids tell apart.
    finger(SDL_FINGERDOWN, 40, wx, wy, 1);
    finger(SDL_FINGERDOWN, 41, fx, fy, 2);
    EXPECT_EQ(tick_on(S::play), "left down, press left");
    // Sliding on fire aims (up), walking goes on; the walking finger slid
    // onto the other arrow walks the other way.
    finger(SDL_FINGERMOTION, 41, fx, fy - 0.05f, 2);
    const std::string aimed = tick_on(S::play);
    EXPECT_EQ(aimed.rfind("move 500 29", 0), 0u) << aimed;
    EXPECT_EQ(aimed.find("release"), std::string::npos) << aimed;
    finger(SDL_FINGERMOTION, 40, rx, ry, 1);
    EXPECT_EQ(tick_on(S::play), "left up, right down");
    // The first finger up leaves the other's hold alone.
    finger(SDL_FINGERUP, 40, rx, ry, 1);
    EXPECT_EQ(tick_on(S::play), "right up");
    finger(SDL_FINGERUP, 41, fx, fy - 0.05f, 2);
    EXPECT_EQ(tick_on(S::play), "release left");
    // Two fingers on one control: it is let go with the last of them.
    finger(SDL_FINGERDOWN, 50, fx, fy);
    finger(SDL_FINGERDOWN, 51, fx + 0.01f, fy);
    EXPECT_EQ(tick_on(S::play), "press left");
    finger(SDL_FINGERUP, 50, fx, fy);
    EXPECT_EQ(tick_on(S::play), "");
    finger(SDL_FINGERUP, 51, fx + 0.01f, fy);
    EXPECT_EQ(tick_on(S::play), "release left");
}

TEST_F(Touch, ATouchOnAControlIsNoClickInThePictureAndATapBesideOneIs) {
    using S = plat::TouchScreen;
    // As large as the picture: the controls lie over it.
    tick_on(S::play);
    plat::set_pointer_position(500, 300);
    float x = 0, y = 0;
    place_of(C::jump, x, y);
    ASSERT_GT(x, 0.5f);
    finger(SDL_FINGERDOWN, 1, x, y);
    EXPECT_EQ(tick_on(S::play), "press right");
    finger(SDL_FINGERUP, 1, x, y);
    EXPECT_EQ(tick_on(S::play), "release right");
    // In the picture, away from the controls: the pointer goes there, and
    // the click follows a tick later, so the screen sees where it points.
    finger(SDL_FINGERDOWN, 2, gx(400), gy(250));
    finger(SDL_FINGERUP, 2, gx(400), gy(250));
    EXPECT_EQ(tick_on(S::play), "move 400 250");
    EXPECT_EQ(tick_on(S::play), "press left");
    EXPECT_EQ(tick_on(S::play), "release left");
    EXPECT_EQ(tick_on(S::play), "");
    // Dragged in play, the finger aims by its steps, slow ones added up
    // into whole pixels.
    finger(SDL_FINGERDOWN, 5, gx(400), gy(250));
    EXPECT_EQ(tick_on(S::play), "move 400 250");
    EXPECT_EQ(tick_on(S::play), "press left");
    for (int i = 1; i <= 3; ++i) finger(SDL_FINGERMOTION, 5, gx(400), (250.5f + 0.5f * float(i)) / plat::screen_h);
    EXPECT_EQ(tick_on(S::play), "move 400 251");
    finger(SDL_FINGERUP, 5, gx(400), gy(252));
    EXPECT_EQ(tick_on(S::play), "release left");
    // The prompt and the pause take no taps in the picture; a phone's bar
    // beside the picture, off the controls, takes none either.
    finger(SDL_FINGERDOWN, 3, gx(400), gy(250));
    finger(SDL_FINGERUP, 3, gx(400), gy(250));
    EXPECT_EQ(tick_on(S::prompt) + tick_on(S::prompt), "");
    plat::resize_window(1688, 780);
    tick_on(S::menu);
    finger(SDL_FINGERDOWN, 4, 0.05f, 0.5f);
    finger(SDL_FINGERUP, 4, 0.05f, 0.5f);
    EXPECT_EQ(tick_on(S::menu) + tick_on(S::menu), "");
    // Nor does the mouse click that SDL would make of a touch.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_EQ(tick_on(S::menu), "");
}

TEST_F(Touch, TheControlsGoAtAKeyAndComeBackAtTheNextTouch) {
    using S = plat::TouchScreen;
    tick_on(S::play);
    EXPECT_FALSE(plat::touch_controls_shown());
    float x = 0, y = 0;
    place_of(C::walk_right, x, y);
    finger(SDL_FINGERDOWN, 1, x, y);
    EXPECT_EQ(tick_on(S::play), "right down");
    EXPECT_TRUE(plat::touch_controls_shown());
    // A key: the controls go, and what they held is let go.
    plat::inject_physical_key(plat::key_from_name("j"), true);
    plat::inject_physical_key(plat::key_from_name("j"), false);
    tick_on(S::play);
    EXPECT_FALSE(plat::touch_controls_shown());
    EXPECT_EQ(tick_on(S::play), "right up");
    finger(SDL_FINGERUP, 1, x, y);
    EXPECT_EQ(tick_on(S::play), "");
    EXPECT_FALSE(plat::touch_controls_shown()) << "the old finger's lift is no new touch";
    // The next touch brings them back and acts at once.
    finger(SDL_FINGERDOWN, 2, x, y);
    EXPECT_EQ(tick_on(S::play), "right down");
    EXPECT_TRUE(plat::touch_controls_shown());
    finger(SDL_FINGERUP, 2, x, y);
    EXPECT_EQ(tick_on(S::play), "right up");
    // The mouse and the pad send them away as well.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 10;
    e.motion.xrel = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    tick_on(S::play);
    EXPECT_FALSE(plat::touch_controls_shown());
}

TEST_F(Touch, TheControlsAreDrawnInTheWindowOnlyNeverIntoTheGamesFrame) {
    start_level_directly(1);
    plat::set_capture(true);
    plat::resize_window(1688, 780);
    frames(3);
    const auto screenshot = [](const char* name) {
        const fs::path p = fs::temp_directory_path() / ("vysadek-touch-" + std::to_string(::getpid()) + name);
        plat::save_screenshot(p.string());
        std::string bytes;
        {
            std::ifstream in(p, std::ios::binary);  // closed before the remove: Windows refuses an open file's
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        fs::remove(p);
        return bytes;
    };
    int w = 0, h = 0;
    const std::vector<uint32_t> without = plat::window_picture(w, h);
    ASSERT_EQ(w, 1688);
    ASSERT_EQ(h, 780);
    const std::string frame_without = screenshot("-without.png");
    // A touch in the bar, on no control, shows them; the same frame again.
    finger(SDL_FINGERDOWN, 1, 0.02f, 0.5f);
    finger(SDL_FINGERUP, 1, 0.02f, 0.5f);
    plat::touch_tick(touch_screen_now());
    plat::pump_events();
    ASSERT_TRUE(plat::touch_controls_shown());
    plat::display_flip();
    const std::vector<uint32_t> with = plat::window_picture(w, h);
    EXPECT_EQ(screenshot("-with.png"), frame_without);
    ASSERT_EQ(with.size(), without.size());
    // The window: the controls where they are, the picture as it was away
    // from them, in the middle.
    for (C c : {C::walk_left, C::fire, C::pause}) {
        float x = 0, y = 0;
        place_of(c, x, y);
        const size_t at = size_t(y * float(h)) * size_t(w) + size_t(x * float(w));
        EXPECT_NE(with[at], without[at]) << int(c);
    }
    const size_t middle = size_t(h / 2) * size_t(w) + size_t(w / 2);
    EXPECT_EQ(with[middle], without[middle]);
    // Controls that fit in the bars leave the picture untouched.
    const int x0 = (w - 1040) / 2, x1 = x0 + 1040;
    size_t changed_in_picture = 0;
    for (int y = 0; y < h; ++y)
        for (int x = x0; x < x1; ++x)
            changed_in_picture += with[size_t(y) * size_t(w) + size_t(x)] != without[size_t(y) * size_t(w) + size_t(x)];
    EXPECT_EQ(changed_in_picture, 0u);
    if (const char* shots = std::getenv("VYSADEK_TOUCH_SHOTS")) {
        // For a look: the window with the controls, as PNG files, in play on
        // a phone's shape, in the pause and the prompt, and in a desktop's
        // window.
        const auto save = [&](const std::string& name) {
            plat::display_flip();
            int sw = 0, sh = 0;
            std::vector<uint32_t> px = plat::window_picture(sw, sh);
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), sw, sh, 32, sw * 4, SDL_PIXELFORMAT_RGB888);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(IMG_SavePNG(s, (std::string(shots) + "/" + name + ".png").c_str()), 0);
            SDL_FreeSurface(s);
        };
        save("window-play-1688x780");
        plat::touch_tick(plat::TouchScreen::pause);
        save("window-pause-1688x780");
        plat::touch_tick(plat::TouchScreen::prompt);
        save("window-prompt-1688x780");
        plat::touch_tick(plat::TouchScreen::play);
        plat::resize_window(1280, 720);
        save("window-play-1280x720");
    }
}

// Level 1's replay played with the fingers alone, on a phone's shape: each
// key of walking a finger on its arrow, each click a finger on fire. The
// game goes as the replay does, tick for tick: every traced variable and
// every picture, text and sound of every tick the same.
TEST_F(Touch, LevelOnePlayedByTouchAloneIsItsReplayTickForTick) {
    const std::string file = std::string(VYSADEK_SOURCE_DIR) + "/tests/replays/level1.txt";
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::stop_audio();  // the music's end by the game's clock in both runs, as headless
    const fs::path base = fs::temp_directory_path() / ("vysadek-touch-level1-" + std::to_string(::getpid()));
    RunOptions o;
    o.level = 1;
    o.ticks = 880;
    o.trace_events = true;
    o.trace_vars = {"level", "section", "soldier_x", "soldier_y", "world_x", "world_y", "health", "soldier_dead",
                    "weapon", "weapons_owned", "ammo_shotgun", "aim", "facing", "trigger_held"};
    const auto read = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };

    // The replay, as a headless run plays it, its prompts in the touch
    // controls' words as the touch run's are.
    plat::note_device(plat::Device::touch);
    RunOptions headless = o;
    headless.input = parse_input_script(text, file);
    headless.trace_file = (base.string() + "-keys.jsonl");
    plat::progress_in_memory("1\r\n", "the test's progress");
    game = Game{};
    create();
    init();
    ASSERT_EQ(run_headless(headless), 0);

    // The same by touch, in the window, as its runner runs a tick.
    plat::journal().enabled = false;  // as at a run's start, until its trace opens
    plat::journal().events.clear();
    plat::progress_in_memory("1\r\n", "the test's progress");
    game = Game{};
    create();
    init();
    plat::resize_window(1688, 780);
    RunOptions touched = o;
    touched.trace_file = base.string() + "-touch.jsonl";
    start_level_directly(1);
    Tracer trace(touched);
    ASSERT_TRUE(trace.open());
    plat::touch_tick(touch_screen_now());
    const std::vector<ScriptEvent> events = parse_input_script(text, file);
    size_t next = 0;
    for (int tick = 1; tick <= 880; ++tick) {
        for (; next < events.size() && events[next].tick == tick; ++next) {
            const ScriptEvent& e = events[next];
            C c = C::count;
            if (e.kind == ScriptEvent::Key && e.vk == plat::VK_LEFT) c = C::walk_left;
            if (e.kind == ScriptEvent::Key && e.vk == plat::VK_RIGHT) c = C::walk_right;
            if ((e.kind == ScriptEvent::Press || e.kind == ScriptEvent::Release) && e.button == 0) c = C::fire;
            ASSERT_NE(c, C::count) << "no touch for: " << format_script_event(e);
            const bool down = e.kind == ScriptEvent::Key ? e.down : e.kind == ScriptEvent::Press;
            float x = 0, y = 0;
            place_of(c, x, y);
            finger(down ? SDL_FINGERDOWN : SDL_FINGERUP, SDL_FingerID(10 + int(c)), x, y);
        }
        frame();
        if (tick == 1) after_first_tick(1);
        plat::advance_silent_time(20);
        trace.tick_done(tick);
    }
    ASSERT_TRUE(trace.close());
    plat::note_device(plat::Device::keyboard);
    EXPECT_EQ(game.level, 2);
    const std::string keys = read(headless.trace_file), touch = read(touched.trace_file);
    EXPECT_GT(keys.size(), 10000u);
    EXPECT_TRUE(keys == touch) << "the runs part at tick "
                               << std::count(keys.begin(), keys.begin() + std::distance(keys.begin(),
                                                 std::mismatch(keys.begin(), keys.end(), touch.begin(), touch.end()).first), '\n') + 1;
    if (!HasFailure()) {
        fs::remove(headless.trace_file);
        fs::remove(touched.trace_file);
    }
}
