#include "input.h"

#include <array>
#include <cstring>

namespace plat {

namespace {
struct KeyState {
    bool down = false, latched = false;
};
std::array<KeyState, 256> g_keys;
Directions g_dirs;
std::deque<InputEvent> g_mouse;
int g_px = 512, g_py = 384;
}  // namespace

namespace {
// The named keys besides letters and digits, with their codes (the numbering
// the game's own keys come from).
struct NamedKey {
    int code;
    const char* name;
};
constexpr NamedKey named_keys[] = {
    {VK_ESCAPE, "esc"}, {VK_RETURN, "enter"}, {VK_SPACE, "space"}, {VK_LEFT, "left"}, {VK_RIGHT, "right"},
    {VK_UP, "up"}, {VK_DOWN, "down"}, {0x08, "backspace"}, {0x09, "tab"}, {0x21, "pageup"},
    {0x22, "pagedown"}, {0x23, "end"}, {0x24, "home"}, {0x2D, "insert"}, {0x2E, "delete"},
    {0x60, "kp0"}, {0x61, "kp1"}, {0x62, "kp2"}, {0x63, "kp3"}, {0x64, "kp4"}, {0x65, "kp5"},
    {0x66, "kp6"}, {0x67, "kp7"}, {0x68, "kp8"}, {0x69, "kp9"}, {0x70, "f1"}, {VK_F2, "f2"},
    {0x72, "f3"}, {0x73, "f4"}, {0x74, "f5"}, {0x75, "f6"}, {0x76, "f7"}, {0x77, "f8"},
    {0x78, "f9"}, {0x79, "f10"}, {0x7A, "f11"}, {0x7B, "f12"}, {0xA0, "lshift"}, {0xA1, "rshift"},
    {0xA2, "lctrl"}, {0xA3, "rctrl"}, {0xA4, "lalt"}, {0xA5, "ralt"}, {0xBA, "semicolon"},
    {0xBB, "equals"}, {0xBC, "comma"}, {0xBD, "minus"}, {0xBE, "period"}, {0xBF, "slash"},
    {0xC0, "backquote"}, {0xDB, "leftbracket"}, {0xDC, "backslash"}, {0xDD, "rightbracket"},
    {0xDE, "quote"},
};
}  // namespace

const char* key_name(int code) {
    static const std::array<std::string, 36> letters_digits = [] {
        std::array<std::string, 36> a;
        for (int i = 0; i < 26; ++i) a[i] = std::string(1, char('a' + i));
        for (int i = 0; i < 10; ++i) a[26 + i] = std::string(1, char('0' + i));
        return a;
    }();
    if (code >= vk_letter('a') && code <= vk_letter('z')) return letters_digits[code - vk_letter('a')].c_str();
    if (code >= vk_digit(0) && code <= vk_digit(9)) return letters_digits[26 + code - vk_digit(0)].c_str();
    for (const NamedKey& k : named_keys)
        if (k.code == code) return k.name;
    return nullptr;
}

int key_from_name(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return vk_letter(name[0]);
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return vk_digit(name[0] - '0');
    for (const NamedKey& k : named_keys)
        if (name == k.name) return k.code;
    return -1;
}

bool game_key(int code) {
    return (code >= vk_letter('a') && code <= vk_letter('z')) || (code >= vk_digit(0) && code <= vk_digit(9)) ||
           code == VK_ESCAPE || code == VK_RETURN || code == VK_SPACE || code == VK_LEFT || code == VK_RIGHT ||
           code == VK_UP || code == VK_DOWN || code == VK_F2;
}

bool bindable_key(int code) { return key_name(code) != nullptr && code != VK_ESCAPE && code != VK_F2; }

namespace {
std::array<int, 256> g_binding = [] {
    std::array<int, 256> a;
    for (int i = 0; i < 256; ++i) a[i] = i;
    return a;
}();
bool g_bindings_on = false;
std::array<int, 256> g_pressed_as = [] {
    std::array<int, 256> a;
    a.fill(-1);
    return a;
}();
bool g_capturing = false;
int g_captured = -1;
}  // namespace

void set_bindings(const std::vector<std::pair<int, int>>& game_to_physical) {
    for (int i = 0; i < 256; ++i) g_binding[i] = i;
    for (const auto& [game, physical] : game_to_physical)
        if (game >= 0 && game < 256) g_binding[game] = -1;
    for (const auto& [game, physical] : game_to_physical)
        if (physical >= 0 && physical < 256) g_binding[physical] = game;
}

void use_bindings(bool on) { g_bindings_on = on; }

int game_key_for(int physical, bool down) {
    if (physical < 0 || physical > 255) return -1;
    if (!down) {
        const int was = g_pressed_as[physical];
        g_pressed_as[physical] = -1;
        if (was >= 0) return was;
    }
    const int vk = g_bindings_on ? g_binding[physical] : physical;
    const int r = vk >= 0 && game_key(vk) ? vk : -1;
    if (down) g_pressed_as[physical] = r;
    return r;
}

void capture_key(bool on) {
    g_capturing = on;
    g_captured = -1;
}

bool capturing_key() { return g_capturing; }

int take_captured_key() {
    const int k = g_captured;
    g_captured = -1;
    return k;
}

void key_captured(int physical) {
    g_captured = physical;
    g_capturing = false;
}

bool key_down(int vk) {
    if (vk < 0 || vk > 255) return false;
    KeyState& k = g_keys[vk];
    bool r = k.down || k.latched;
    k.latched = false;
    return r;
}

void key_event(int vk, bool down) {
    if (vk < 0 || vk > 255) return;
    // A script's key while a binding waits for one: the key is taken.
    if (down && g_capturing) {
        key_captured(vk);
        return;
    }
    if (down && !g_keys[vk].down) g_keys[vk].latched = true;
    g_keys[vk].down = down;
}

void release_all_keys() {
    for (auto& k : g_keys) k = KeyState{};
}

void poll_directions() {
    g_dirs.up = g_keys[VK_UP].down || g_keys[vk_letter('w')].down;
    g_dirs.down = g_keys[VK_DOWN].down || g_keys[vk_letter('s')].down;
    g_dirs.left = g_keys[VK_LEFT].down || g_keys[vk_letter('a')].down;
    g_dirs.right = g_keys[VK_RIGHT].down || g_keys[vk_letter('d')].down;
}

bool key_held(int vk) { return vk >= 0 && vk <= 255 && g_keys[vk].down; }

const Directions& directions() { return g_dirs; }

void push_mouse_event(const InputEvent& e) { g_mouse.push_back(e); }

bool pop_mouse_event(InputEvent& e) {
    if (g_mouse.empty()) return false;
    e = g_mouse.front();
    g_mouse.pop_front();
    return true;
}

void move_pointer(int x, int y) {
    g_px = x;
    g_py = y;
    InputEvent e;
    e.kind = InputEvent::Move;
    e.x = x;
    e.y = y;
    g_mouse.push_back(e);
}

void pointer_position(int& x, int& y) {
    x = g_px;
    y = g_py;
}

void set_pointer_position(int x, int y) {
    g_px = x;
    g_py = y;
}

}  // namespace plat
