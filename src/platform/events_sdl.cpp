// The window's events as the game's input: keys (by position for W, A,
// S, D, by name for every other), the pointer, buttons and wheel, the loss
// of the focus, and the game pad's; and input put into the queue by a
// script as if a player had made it. A key pressed and the mouse moved,
// pressed or turned make the keyboard the device used last.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "display.h"
#include "error.h"
#include "input.h"
#include "main_loop.h"
#include "sound.h"
#include "system.h"
#include "window_sdl.h"

namespace plat {

namespace {

// The physical key (input.h's codes), or -1 for a key without a name.
int physical_from_sdl(const SDL_Keysym& key) {
    // W, A, S and D walk and jump, so they are read by position: the same
    // four keys work on AZERTY, QWERTZ and Dvorak. Every other key by its name.
    switch (key.scancode) {
        case SDL_SCANCODE_W: return vk_letter('w');
        case SDL_SCANCODE_A: return vk_letter('a');
        case SDL_SCANCODE_S: return vk_letter('s');
        case SDL_SCANCODE_D: return vk_letter('d');
        default: break;
    }
    const SDL_Keycode k = key.sym;
    if (k >= SDLK_a && k <= SDLK_z) return vk_letter(char('a' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return vk_digit(k - SDLK_0);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return key_from_name("kp" + std::to_string(1 + (k - SDLK_KP_1)));
    if (k >= SDLK_F1 && k <= SDLK_F12) return key_from_name("f" + std::to_string(1 + (k - SDLK_F1)));
    static const std::pair<SDL_Keycode, const char*> others[] = {
        {SDLK_ESCAPE, "esc"}, {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_SPACE, "space"},
        {SDLK_LEFT, "left"}, {SDLK_RIGHT, "right"}, {SDLK_UP, "up"}, {SDLK_DOWN, "down"},
        {SDLK_BACKSPACE, "backspace"}, {SDLK_TAB, "tab"}, {SDLK_PAGEUP, "pageup"}, {SDLK_PAGEDOWN, "pagedown"},
        {SDLK_END, "end"}, {SDLK_HOME, "home"}, {SDLK_INSERT, "insert"}, {SDLK_DELETE, "delete"},
        {SDLK_KP_0, "kp0"}, {SDLK_LSHIFT, "lshift"}, {SDLK_RSHIFT, "rshift"}, {SDLK_LCTRL, "lctrl"},
        {SDLK_RCTRL, "rctrl"}, {SDLK_LALT, "lalt"}, {SDLK_RALT, "ralt"}, {SDLK_SEMICOLON, "semicolon"},
        {SDLK_EQUALS, "equals"}, {SDLK_COMMA, "comma"}, {SDLK_MINUS, "minus"}, {SDLK_PERIOD, "period"},
        {SDLK_SLASH, "slash"}, {SDLK_BACKQUOTE, "backquote"}, {SDLK_LEFTBRACKET, "leftbracket"},
        {SDLK_BACKSLASH, "backslash"}, {SDLK_RIGHTBRACKET, "rightbracket"}, {SDLK_QUOTE, "quote"},
    };
    for (const auto& [sym, name] : others)
        if (k == sym) return key_from_name(name);
    return -1;
}

// The SDL key for a physical key: the inverse of physical_from_sdl, letters
// at their US places (so W, A, S, D are read back by position).
SDL_Keysym sdl_from_physical(int code) {
    SDL_Keysym ks{};
    SDL_Keycode k = SDLK_UNKNOWN;
    if (code >= vk_letter('a') && code <= vk_letter('z')) {
        k = SDLK_a + (code - vk_letter('a'));
        ks.scancode = SDL_Scancode(SDL_SCANCODE_A + (code - vk_letter('a')));
        ks.sym = k;
        return ks;
    }
    // Every key of the keyboard, tried against the table.
    for (int sc = SDL_SCANCODE_A; sc < SDL_NUM_SCANCODES; ++sc) {
        SDL_Keysym probe{SDL_Scancode(sc), SDL_GetKeyFromScancode(SDL_Scancode(sc)), 0, 0};
        if (probe.sym != SDLK_UNKNOWN && physical_from_sdl(probe) == code) return probe;
    }
    ks.sym = k;
    return ks;
}

// Where the last pointer motion was reported, for a device that reports
// positions alone.
int g_motion_x = 0, g_motion_y = 0;
bool g_seen_motion = false, g_motion_by_steps = false;

// Marks a key event put into the queue by a script: it names the game's key
// itself, so no binding applies to it.
constexpr Uint32 scripted_key = 0x56595344;
// Marks a pointer move put into the queue by a script (as its mouse).
constexpr Uint32 scripted_motion = 0x5659534D;

}  // namespace

void sdl::push_key(int vk, bool down) {
    InputEvent k;
    k.kind = InputEvent::Key;
    k.vk = vk;
    k.down = down;
    push_mouse_event(k);
}

void sdl::push_button(int button, bool down) {
    InputEvent m;
    m.kind = down ? InputEvent::Press : InputEvent::Release;
    m.button = button;
    pointer_position(m.x, m.y);
    push_mouse_event(m);
}

void sdl::move_pointer_by(int dx, int dy) {
    int x, y;
    pointer_position(x, y);
    x = std::clamp(x + dx, 0, screen_w - 1);
    y = std::clamp(y + dy, 0, screen_h - 1);
    set_pointer_position(x, y);
    InputEvent m;
    m.kind = InputEvent::Move;
    m.x = x;
    m.y = y;
    push_mouse_event(m);
}

void inject_events(const std::vector<InputEvent>& events) {
    int px, py;
    pointer_position(px, py);
    for (const InputEvent& m : events) {
        SDL_Event e{};
        switch (m.kind) {
            case InputEvent::Key:
                e.type = m.down ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.state = m.down ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym = sdl_from_physical(m.vk);
                e.key.keysym.unused = scripted_key;
                break;
            case InputEvent::Move:
                e.type = SDL_MOUSEMOTION;
                e.motion.x = m.x;
                e.motion.y = m.y;
                e.motion.xrel = m.x - px;
                e.motion.yrel = m.y - py;
                e.motion.which = scripted_motion;
                px = m.x;
                py = m.y;
                break;
            case InputEvent::Press:
            case InputEvent::Release:
                e.type = m.kind == InputEvent::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = m.button == 0 ? SDL_BUTTON_LEFT : m.button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
                break;
            case InputEvent::Wheel:
                e.type = SDL_MOUSEWHEEL;
                e.wheel.y = m.wheel;
                e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                break;
            case InputEvent::FocusLost:
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                e.window.windowID = sdl::window ? SDL_GetWindowID(sdl::window) : 0;
                break;
        }
        if (SDL_PushEvent(&e) < 0) throw Error(std::string("cannot queue an input event: ") + SDL_GetError());
    }
}

bool pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: sdl::closed = true; break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
                    sdl::fullscreen = !sdl::fullscreen;
                    SDL_SetWindowFullscreen(sdl::window, sdl::fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    break;
                }
                if (down && e.key.repeat) break;
                if (down) note_device(Device::keyboard);
                const int physical = physical_from_sdl(e.key.keysym);
                if (physical < 0) break;
                // A key taken for a binding: one the game names goes on as
                // itself (the menus read keys by name) and is taken where the
                // game gets it, so a recording holds it; any other is taken here.
                if (down && capturing_key() && !game_key(physical)) {
                    key_captured(physical);
                    break;
                }
                const int vk = e.key.keysym.unused == scripted_key ? (game_key(physical) ? physical : -1)
                                                                   : game_key_for(physical, down);
                if (vk >= 0) sdl::push_key(vk, down);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger's, taken as a finger
                // In play the pointer is a virtual one driven by relative
                // motion, so the game can move it and keep it off the edges
                // on any desktop; a device that gives only positions (a
                // tablet, a touch screen, a remote desktop) steers it by the
                // change of its position. In the title and the menus, and in
                // a page whose pointer is not locked, it goes where the
                // pointer is.
                const int x = e.motion.x, y = e.motion.y;
                int dx = e.motion.xrel, dy = e.motion.yrel;
                // Where the pointer was reported counts only within one way
                // of steering: a page's pointer lock, or the system's
                // relative mode, starts its positions afresh.
                if (pointer_moves_by_steps() != g_motion_by_steps) {
                    g_motion_by_steps = pointer_moves_by_steps();
                    g_seen_motion = false;
                }
                const bool scripted = e.motion.which == scripted_motion;  // its steps are the script's
                if (!scripted && (!pointer_moves_by_steps() || (dx == 0 && dy == 0 && g_seen_motion))) {
                    int px, py;
                    pointer_position(px, py);
                    if (pointer_moves_by_steps()) {
                        px = g_motion_x;
                        py = g_motion_y;
                    }
                    dx = x - px;
                    dy = y - py;
                }
                g_motion_x = x;
                g_motion_y = y;
                g_seen_motion = true;
                // The mouse is in use when it moves the game's pointer: not
                // the echo of the system's pointer put where the game's is
                // (a pixel off at some scales), nor a touch screen's pointer
                // events, which come as the mouse's too.
                const int moved = std::abs(dx) + std::abs(dy);
                if (e.motion.which != SDL_TOUCH_MOUSEID && moved > (pointer_moves_by_steps() ? 0 : 1))
                    note_device(Device::keyboard);
                sdl::move_pointer_by(dx, dy);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.type == SDL_MOUSEBUTTONDOWN) note_device(Device::keyboard);
                InputEvent m;
                m.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Press : InputEvent::Release;
                pointer_position(m.x, m.y);
                m.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                push_mouse_event(m);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                if (dy == 0) break;
                if (e.wheel.which != SDL_TOUCH_MOUSEID) note_device(Device::keyboard);
                InputEvent m;
                m.kind = InputEvent::Wheel;
                m.wheel = dy > 0 ? 1 : -1;
                pointer_position(m.x, m.y);
                push_mouse_event(m);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) hold_sounds_for_focus(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    hold_sounds_for_focus(true);
                    sdl::touch_let_go();
                    // Keys held when the focus goes would never see their release.
                    for (int vk = 0; vk < 256; ++vk)
                        if (key_held(vk)) sdl::push_key(vk, false);
                    InputEvent f;
                    f.kind = InputEvent::FocusLost;
                    push_mouse_event(f);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED: sdl::pad_event(e); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: sdl::touch_event(e); break;
            default: break;
        }
    }
    return !sdl::closed;
}

void inject_physical_key(int code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym = sdl_from_physical(code);
    e.key.windowID = sdl::window ? SDL_GetWindowID(sdl::window) : 0;
    if (SDL_PushEvent(&e) < 0) throw Error(std::string("cannot queue an input event: ") + SDL_GetError());
}

}  // namespace plat
