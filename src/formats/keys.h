// The game's key codes and the keys' names, as the settings file, input
// scripts and recordings write them.
#pragma once
#include <string>

namespace plat {

// Virtual key codes as the game names them.
constexpr int VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_LEFT = 0x25, VK_UP = 0x26,
              VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_F2 = 0x71;
constexpr int vk_letter(char c) { return 0x41 + (c - 'a'); }
constexpr int vk_digit(int d) { return 0x30 + d; }

// Physical keys share the codes: a key the game names has its own code
// (letters, digits, ESC, Enter, space, the arrows, F2), and the other keys a
// player may bind to an action have theirs from the same table (Shift, Ctrl,
// Alt, Tab, F1..F12, the keypad's digits, ...). Codes are below 256.
// The name of a key in the settings file and in input scripts ("a", "7",
// "left", "space", "lshift", "kp4", "f11", ...): nullptr for a code without
// one; key_from_name gives -1 for a name without a key.
const char* key_name(int code);
int key_from_name(const std::string& name);
// True for the keys the game reads (and input scripts and recordings name).
bool game_key(int code);
// True for a key a player may bind to an action: any named key but ESC,
// which leaves every screen, and F2, which opens the settings.
bool bindable_key(int code);

}  // namespace plat
