// Input: key states with the game's virtual key codes, the direction states
// of the fixed key table and joystick 0, and the mouse events.
#pragma once
#include <cstdint>
#include <deque>

namespace plat {

// Virtual key codes as the game names them.
constexpr int VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_LEFT = 0x25, VK_UP = 0x26,
              VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_F2 = 0x71;
constexpr int vk_letter(char c) { return 0x41 + (c - 'a'); }
constexpr int vk_digit(int d) { return 0x30 + d; }

// True when the key is down now or has been pressed since the previous
// query of that key.
bool key_down(int vk);

// Key changes (the window's keyboard, or the headless input script).
void key_event(int vk, bool down);
void release_all_keys();

// Direction states, updated by poll_directions() from the key table (up:
// Up, W; down: Down, S; left: Left, A; right: Right, D). A game pad's stick
// and cross arrive as arrow key events, so a recording holds them.
struct Directions { bool up = false, down = false, left = false, right = false; };
void poll_directions();
const Directions& directions();
// The keys held down now.
bool key_held(int vk);

// The window's input as the game consumes it, queued by the event pump and
// delivered between ticks: mouse events in 1024 x 768 surface coordinates,
// key changes and the loss of the window's focus.
struct InputEvent {
    enum Kind { Move, Press, Release, Wheel, Key, FocusLost } kind = Move;
    int x = 0, y = 0;
    int button = 0;  // 0 left, 1 right, 2 middle
    int wheel = 0;   // +1 or -1
    int vk = 0;      // Key: the virtual key code
    bool down = false;
};
using MouseEvent = InputEvent;
void push_mouse_event(const MouseEvent& e);
bool pop_mouse_event(MouseEvent& e);
// Moves the (hidden) pointer; the move is reported like any other.
void move_pointer(int x, int y);
void pointer_position(int& x, int& y);
void set_pointer_position(int x, int y);

}  // namespace plat
