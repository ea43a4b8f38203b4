// The window's input under SDL's dummy video driver: a (virtual) game pad's
// buttons and sticks arrive as the keys, buttons, wheel and pointer moves they
// stand for, and the loss of the focus lets go of the keys held, so a
// recording holds all of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "env.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/probes.h"
#include "platform/system.h"

namespace {

// Turns an event into a short text, so a test can compare a whole run of input with one string. A
// wheel event keeps only its direction, and a button's number picks its name from a table of
// three, so it must lie in 0..2.
std::string describe(const plat::InputEvent& e) {
    static const char* const buttons[] = {"left", "right", "middle"};
    switch (e.kind) {
        case plat::InputEvent::Key: return "key " + std::to_string(e.vk) + (e.down ? " down" : " up");
        case plat::InputEvent::Move: return "move " + std::to_string(e.x) + " " + std::to_string(e.y);
        case plat::InputEvent::Press: return std::string("press ") + buttons[e.button];
        case plat::InputEvent::Release: return std::string("release ") + buttons[e.button];
        case plat::InputEvent::Wheel: return e.wheel > 0 ? "wheel +1" : "wheel -1";
        case plat::InputEvent::FocusLost: return "focus lost";
    }
    return "?";
}

// Pumps the window's events and empties the queue, joining what it finds with ", "; an empty
// string means nothing arrived. Since it drains the queue, tests also call it just to throw away
// events they don't want in the next comparison.
std::string arrived() {
    plat::pump_events();
    std::string out;
    for (plat::InputEvent e; plat::pop_mouse_event(e);) out += (out.empty() ? "" : ", ") + describe(e);
    return out;
}

const std::string key(int vk, bool down) { return "key " + std::to_string(vk) + (down ? " down" : " up"); }

// One window and one virtual pad serve the whole suite, so stick positions and held keys carry
// over from one test to the next.
class Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The dummy window never has the focus, and a pad's input counts
        // only in a focused window unless this says otherwise.
        testenv::set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        plat::Options o;
        o.windowed = true;
        plat::init(o);
        // Without a virtual pad the window still opens, and SetUp then skips each test.
        attached = plat::attach_virtual_pad();
        arrived();  // the pad is plugged in
    }
    static void TearDownTestSuite() { plat::shutdown(); }
    void SetUp() override {
        if (!attached) GTEST_SKIP() << "no virtual game pad in this SDL";
    }
    static inline bool attached = false;
};

}  // namespace

// The steps run in order on one pad, and each relies on the state left by the one before. "Stick
// further left" expects nothing, because the key already went down at -32767.
TEST_F(Window, ButtonsAndSticksArriveAsTheInputsTheyStandFor) {
    const int A = 0, X = 2, Y = 3, BACK = 4, START = 6, LB = 9, RB = 10, LEFT = 13;
    const int LEFTX = 0, LEFTY = 1, TRIGGER = 5;
    // For a button, value is 1 or 0; for an axis it is the raw position. The expected text is
    // everything the step may cause, so an empty one demands silence.
    struct Step {
        const char* what;
        bool button;
        int index, value;
        std::string expected;
    } steps[] = {
        {"A down", true, A, 1, "press right"},
        {"A up", true, A, 0, "release right"},
        {"X down", true, X, 1, "press left"},
        {"X up", true, X, 0, "release left"},
        {"Y down", true, Y, 1, key(plat::vk_letter('a'), true)},
        {"Y up", true, Y, 0, key(plat::vk_letter('a'), false)},
        {"Start", true, START, 1, key(plat::vk_letter('p'), true)},
        {"Start up", true, START, 0, key(plat::vk_letter('p'), false)},
        {"Back", true, BACK, 1, key(plat::VK_ESCAPE, true)},
        {"Back up", true, BACK, 0, key(plat::VK_ESCAPE, false)},
        {"left shoulder", true, LB, 1, "wheel -1"},
        {"left shoulder up", true, LB, 0, ""},
        {"right shoulder", true, RB, 1, "wheel +1"},
        {"right shoulder up", true, RB, 0, ""},
        {"cross left", true, LEFT, 1, key(plat::VK_LEFT, true)},
        {"cross left up", true, LEFT, 0, key(plat::VK_LEFT, false)},
        {"stick left", false, LEFTX, -32767, key(plat::VK_LEFT, true)},
        {"stick further left", false, LEFTX, -30000, ""},
        {"stick centred", false, LEFTX, 0, key(plat::VK_LEFT, false)},
        {"stick up", false, LEFTY, -20000, key(plat::VK_UP, true)},
        {"stick inside the dead zone", false, LEFTY, -1000, key(plat::VK_UP, false)},
        {"stick back", false, LEFTY, 0, ""},
        // A trigger's raw axis: -32768 at rest, 0 half way, 32767 pressed.
        {"trigger below half", false, TRIGGER, -2000, ""},
        {"trigger past half", false, TRIGGER, 2000, "press left"},
        {"trigger eased, still held", false, TRIGGER, -14000, ""},
        {"trigger below a quarter", false, TRIGGER, -18000, "release left"},
    };
    // The trigger presses and lets go at different points, so a wavering finger doesn't click
    // repeatedly. As a share of its travel, 2000 is about 53 % and presses, -14000 is 29 % and
    // still holds, -18000 is 23 % and releases.
    for (const Step& s : steps) {
        if (s.button) plat::set_virtual_pad_button(s.index, s.value != 0);
        else plat::set_virtual_pad_axis(s.index, s.value);
        EXPECT_EQ(arrived(), s.expected) << s.what;
    }
}

TEST_F(Window, TheRightStickAimsAndBothSticksMoveTheMenuPointer) {
    const int LEFTX = 0, RIGHTX = 2, RIGHTY = 3;
    // Moves are counted from this known point: a fully pushed stick shifts the pointer 14 per
    // call, so 200 becomes 214 and later 100 becomes 86.
    plat::set_pointer_position(100, 200);
    plat::set_virtual_pad_axis(RIGHTY, 32767);
    plat::set_virtual_pad_axis(RIGHTX, 32767);
    // Lets the pad's new axis values come in and drops whatever they caused, so the next
    // comparison sees only the pointer's move.
    arrived();
    plat::pad_pointer_motion(false);  // in play only the vertical aims
    EXPECT_EQ(arrived(), "move 100 214");
    // The right stick is centred first, so the next move can come from the left stick alone.
    plat::set_virtual_pad_axis(RIGHTY, 0);
    plat::set_virtual_pad_axis(RIGHTX, 0);
    plat::set_virtual_pad_axis(LEFTX, -32767);
    arrived();
    plat::pad_pointer_motion(true);
    EXPECT_EQ(arrived(), "move 86 214");
    plat::set_virtual_pad_axis(LEFTX, -4000);  // resting a little off centre
    arrived();
    plat::pad_pointer_motion(true);
    EXPECT_EQ(arrived(), "");
}

// The releases must come ahead of the "focus lost" entry, and space comes before d although d was
// pressed first.
TEST_F(Window, LosingTheFocusLetsGoOfTheKeysHeld) {
    plat::key_event(plat::vk_letter('d'), true);
    plat::key_event(plat::VK_SPACE, true);
    plat::InputEvent focus;
    focus.kind = plat::InputEvent::FocusLost;
    plat::inject_events({focus});
    EXPECT_EQ(arrived(), key(plat::VK_SPACE, false) + ", " + key(plat::vk_letter('d'), false) + ", focus lost");
    plat::release_all_keys();
}

// The device used last, for the prompts: a pad's button pressed or a stick
// or trigger pushed is the pad; a key pressed or the mouse moved is the
// keyboard. A stick resting off centre, a button or key let go and a
// pointer report that moves nothing change nothing.
TEST_F(Window, TheDeviceUsedLastIsTheOneWhoseInputCameLast) {
    const int A = 0, START = 6, LEFTX = 0, RIGHTY = 3, TRIGGER = 5;
    using plat::Device;
    auto pad_button = [](int b, bool down) { return [=] { plat::set_virtual_pad_button(b, down); }; };
    auto pad_axis = [](int axis, int value) { return [=] { plat::set_virtual_pad_axis(axis, value); }; };
    auto key = [](int vk, bool down) { return [=] { plat::inject_physical_key(vk, down); }; };
    auto mouse = [](plat::InputEvent::Kind kind, int x = 0, int y = 0) {
        return [=] {
            plat::InputEvent m;
            m.kind = kind;
            m.x = x;
            m.y = y;
            m.wheel = 1;
            plat::inject_events({m});
        };
    };
    auto move_to = [&](int x, int y) { return mouse(plat::InputEvent::Move, x, y); };
    struct Step {
        const char* what;
        std::function<void()> act;
        Device after;
    } steps[] = {
        {"a key", key(plat::vk_letter('j'), true), Device::keyboard},
        {"the pad's A", pad_button(A, true), Device::pad},
        {"the key let go", key(plat::vk_letter('j'), false), Device::pad},
        {"the pad's A let go", pad_button(A, false), Device::pad},
        {"the mouse moved", move_to(300, 300), Device::keyboard},
        {"Start", pad_button(START, true), Device::pad},
        {"a pointer report where the pointer is", move_to(300, 300), Device::pad},
        {"Start let go", pad_button(START, false), Device::pad},
        {"a key again", key(plat::VK_ESCAPE, true), Device::keyboard},
        {"ESC let go", key(plat::VK_ESCAPE, false), Device::keyboard},
        {"a stick resting off centre", pad_axis(LEFTX, 4000), Device::keyboard},
        {"the trigger touched", pad_axis(TRIGGER, -20000), Device::keyboard},
        {"the right stick pushed", pad_axis(RIGHTY, 30000), Device::pad},
        {"the stick back, the mouse moved", [&] { pad_axis(RIGHTY, 0)(); arrived(); move_to(200, 250)(); },
         Device::keyboard},
        {"the trigger pulled", pad_axis(TRIGGER, 20000), Device::pad},
        {"a mouse button", mouse(plat::InputEvent::Press), Device::keyboard},
        {"the pad's A again", pad_button(A, true), Device::pad},
        {"the mouse button let go", mouse(plat::InputEvent::Release), Device::pad},
        {"the wheel", mouse(plat::InputEvent::Wheel), Device::keyboard},
        {"the pad's A let go again", pad_button(A, false), Device::keyboard},
    };
    plat::set_pointer_position(100, 100);
    plat::note_device(Device::keyboard);
    for (const Step& s : steps) {
        s.act();
        arrived();
        EXPECT_EQ(int(plat::last_device()), int(s.after)) << s.what;
    }
    plat::set_virtual_pad_axis(LEFTX, 0);
    plat::set_virtual_pad_axis(TRIGGER, -32768);
    arrived();
    plat::note_device(Device::keyboard);
    plat::release_all_keys();
}

// Leaving play for the menu puts the system's pointer where the game's is;
// the report of that move is no player's, and the pad stays the device.
TEST_F(Window, ThePointerPutWhereTheGamesIsLeavesTheDeviceAsItWas) {
    plat::set_pointer_position(412, 307);
    plat::pointer_for_play(true);
    arrived();
    plat::note_device(plat::Device::pad);
    plat::pointer_for_play(false);
    arrived();
    EXPECT_EQ(int(plat::last_device()), int(plat::Device::pad));
    plat::note_device(plat::Device::keyboard);
}
