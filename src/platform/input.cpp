#include "input.h"

#include <array>

namespace plat {

namespace {
struct KeyState {
    bool down = false, latched = false;
};
std::array<KeyState, 256> g_keys;
Directions g_dirs;
std::deque<MouseEvent> g_mouse;
int g_px = 512, g_py = 384;
}  // namespace

bool key_down(int vk) {
    if (vk < 0 || vk > 255) return false;
    KeyState& k = g_keys[vk];
    bool r = k.down || k.latched;
    k.latched = false;
    return r;
}

void key_event(int vk, bool down) {
    if (vk < 0 || vk > 255) return;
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

void push_mouse_event(const MouseEvent& e) { g_mouse.push_back(e); }

bool pop_mouse_event(MouseEvent& e) {
    if (g_mouse.empty()) return false;
    e = g_mouse.front();
    g_mouse.pop_front();
    return true;
}

void move_pointer(int x, int y) {
    g_px = x;
    g_py = y;
    MouseEvent e;
    e.kind = MouseEvent::Move;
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
