// A pointer that reports positions alone (a drawing tablet, a touch screen,
// a remote desktop, `xdotool mousemove`) points in the menus and aims in
// play, as a mouse's steps do; under SDL's dummy video driver, with the
// system's motion events put into the queue as the system would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/system.h"

namespace {

void system_motion(int x, int y, int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

std::string moves() {
    plat::pump_events();
    std::string out;
    for (plat::InputEvent e; plat::pop_mouse_event(e);)
        if (e.kind == plat::InputEvent::Move)
            out += (out.empty() ? "" : ", ") + std::to_string(e.x) + " " + std::to_string(e.y);
    return out;
}

class Pointer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        plat::Options o;
        o.windowed = true;
        plat::init(o);
    }
    static void TearDownTestSuite() { plat::shutdown(); }
};

}  // namespace

TEST_F(Pointer, PositionsAlonePointInTheMenusAndAimInPlay) {
    plat::pointer_for_play(false);
    moves();
    plat::set_pointer_position(512, 384);
    // The menus: the game's pointer goes where the system's is, steps or not.
    system_motion(300, 400, 0, 0);
    EXPECT_EQ(moves(), "300 400");
    system_motion(310, 380, 10, -20);
    EXPECT_EQ(moves(), "310 380");
    system_motion(0, 767, 0, 0);
    EXPECT_EQ(moves(), "0 767");
    // Play: steps move the game's pointer by themselves; motion that brings
    // no steps moves it by the change of the reported position.
    plat::pointer_for_play(true);
    moves();
    plat::set_pointer_position(500, 300);
    system_motion(0, 767, 0, 0);  // where it was: no change
    EXPECT_EQ(moves(), "500 300");
    system_motion(0, 747, 0, 0);
    EXPECT_EQ(moves(), "500 280");
    system_motion(5, 747, 0, 6);
    EXPECT_EQ(moves(), "500 286");
    system_motion(5, 757, 0, 0);
    EXPECT_EQ(moves(), "500 296");
    plat::pointer_for_play(false);
}
