// Input: key states with the game's virtual key codes (formats/keys.h), the
// direction states of the fixed key table and joystick 0, and the mouse
// events.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "formats/keys.h"

namespace plat {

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

// Key bindings: which physical key stands for which of the game's keys while
// a mission is played (the pause included). Each pair is (game key, physical
// key). A game key bound elsewhere is freed: its own key then stands for
// nothing, unless it is bound to another action itself. Every other key
// stands for itself (so W, A, S and D walk and jump unless bound). With the
// default bindings every key stands for itself.
void set_bindings(const std::vector<std::pair<int, int>>& game_to_physical);
// Whether the bindings apply now (set by the shell: in play and in the
// pause, not in the menus and prompts, which read keys by their names).
void use_bindings(bool on);
// The game key a physical key stands for now, or -1 for none. A key's
// release goes to the game key its press went to, even when the bindings
// were switched between the two.
int game_key_for(int physical, bool down);

// Taking the next key pressed for a binding: once on, the next key pressed
// (physical, from the keyboard; in a headless run the script's key) is kept
// instead of reaching the game, and the capture ends.
void capture_key(bool on);
bool capturing_key();
// The key taken, once: -1 while none.
int take_captured_key();
// Taken by the event pump (a physical key) while capturing.
void key_captured(int physical);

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
void push_mouse_event(const InputEvent& e);
bool pop_mouse_event(InputEvent& e);
// Moves the (hidden) pointer; the move is reported like any other.
void move_pointer(int x, int y);
void pointer_position(int& x, int& y);
void set_pointer_position(int x, int y);

// The device the player used last, for the prompts that name its controls
// and for the on-screen touch controls, which show only while touch is in
// use. The keyboard and the mouse count as one. Noted by the event pump; a
// headless run stays on the keyboard, so its drawing never changes.
enum class Device { keyboard, pad, touch };
void note_device(Device d);
Device last_device();

}  // namespace plat
