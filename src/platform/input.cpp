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
// Starts in the middle of the 1024 x 768 surface.
int g_px = 512, g_py = 384;
}  // namespace

namespace {
// Indexed by physical code, giving the game code it stands for, or -1 for none. It starts with
// every key standing for itself.
std::array<int, 256> g_binding = [] {
    std::array<int, 256> a;
    for (int i = 0; i < 256; ++i) a[i] = i;
    return a;
}();
bool g_bindings_on = false;
// What each physical key's press was turned into, kept until its release; -1 when there is none.
std::array<int, 256> g_pressed_as = [] {
    std::array<int, 256> a;
    a.fill(-1);
    return a;
}();
bool g_capturing = false;
int g_captured = -1;
}  // namespace

void set_bindings(const std::vector<std::pair<int, int>>& game_to_physical) {
    // Freeing all the game keys must finish before any pair is assigned. With Left and Right
    // swapped, (0x25, 0x27) and (0x27, 0x25), both are freed and then each gets the other; in a
    // single pass the second pair would wipe out the first one's result. When two pairs share a
    // physical key, the later one wins.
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
        // A release with no game key on record goes on to be looked up under the bindings in force
        // now.
        if (was >= 0) return was;
    }
    const int vk = g_bindings_on ? g_binding[physical] : physical;
    // A key may be named and bindable yet mean nothing to the game, such as an unbound Tab: it
    // gives -1.
    const int r = vk >= 0 && game_key(vk) ? vk : -1;
    if (down) g_pressed_as[physical] = r;
    return r;
}

// Switching either way also drops a captured key that nobody has taken yet.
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

// Asking uses up the latch. After a quick press and release the first call gives true and the
// second false, so two readers of one key would take presses from each other.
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
    // Only a change from up to down latches; repeated presses of a held key do not count as new
    // ones.
    if (down && !g_keys[vk].down) g_keys[vk].latched = true;
    g_keys[vk].down = down;
}

// Clears the latches too, so no earlier press shows up later. The direction states keep their
// values until the next poll_directions.
void release_all_keys() {
    for (auto& k : g_keys) k = KeyState{};
}

// Reads the held state and leaves the latches alone, so it takes nothing from key_down, but a tap
// shorter than the gap between polls is not seen.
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

// Unlike move_pointer, this queues no event.
void set_pointer_position(int x, int y) {
    g_px = x;
    g_py = y;
}

namespace {
Device g_device = Device::keyboard;
}
void note_device(Device d) { g_device = d; }
Device last_device() { return g_device; }

}  // namespace plat
