// The game pad, played as the keys and the mouse: the left stick and the
// cross walk and jump as the arrow keys do; A jumps and X or the right
// trigger fire (the right and left mouse buttons); the shoulders change the
// weapon (the wheel); Start pauses (P), Back is ESC, B opens the settings
// (F2), Y answers yes in the quit prompt (the A key). The right stick aims
// (and moves the pointer in the menu, with the left stick), see
// pad_pointer_motion. A virtual pad stands in for a real one in tests.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "input.h"
#include "probes.h"
#include "system.h"
#include "window_sdl.h"

namespace plat {

using sdl::push_button;
using sdl::push_key;

namespace {

SDL_GameController* g_pad = nullptr;
SDL_Joystick* g_virtual_pad = nullptr;
Directions g_pad_dirs;
bool g_pad_trigger = false;

void pad_directions() {
    Directions d;
    if (g_pad) {
        // A dead zone of five per cent of the axis.
        const int dead = 32767 / 20;
        int x = SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTX);
        int y = SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTY);
        d.left = x < -dead || SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        d.right = x > dead || SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        d.up = y < -dead || SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
        d.down = y > dead || SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    const std::pair<bool Directions::*, int> arrows[] = {
        {&Directions::left, VK_LEFT}, {&Directions::right, VK_RIGHT}, {&Directions::up, VK_UP},
        {&Directions::down, VK_DOWN}};
    for (const auto& [flag, vk] : arrows)
        if (d.*flag != g_pad_dirs.*flag) push_key(vk, d.*flag);
    g_pad_dirs = d;
}

void pad_trigger() {
    int t = g_pad ? SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) : 0;
    // Pressed past half way, released below a quarter.
    bool held = g_pad_trigger ? t > 32767 / 4 : t > 32767 / 2;
    if (held != g_pad_trigger) push_button(0, held);
    g_pad_trigger = held;
}

void pad_button(Uint8 b, bool down) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: push_button(1, down); break;
        case SDL_CONTROLLER_BUTTON_X: push_button(0, down); break;
        case SDL_CONTROLLER_BUTTON_Y: push_key(vk_letter('a'), down); break;
        case SDL_CONTROLLER_BUTTON_START: push_key(vk_letter('p'), down); break;
        case SDL_CONTROLLER_BUTTON_B: push_key(VK_F2, down); break;
        case SDL_CONTROLLER_BUTTON_BACK: push_key(VK_ESCAPE, down); break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            if (down) {
                InputEvent w;
                w.kind = InputEvent::Wheel;
                w.wheel = b == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER ? 1 : -1;
                pointer_position(w.x, w.y);
                push_mouse_event(w);
            }
            break;
        default: pad_directions(); break;  // the cross
    }
}

// A stick's deflection as pointer pixels per tick, up to 14, with a dead zone
// of a quarter (sticks rest a little off centre).
int stick_pixels(int v) {
    const int dead = 32767 / 4;
    if (v > -dead && v < dead) return 0;
    const int sign = v < 0 ? -1 : 1;
    return sign * std::min(14, 1 + (std::abs(v) - dead) * 13 / (32767 - dead));
}

}  // namespace

void sdl::open_first_pad() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i) && (g_pad = SDL_GameControllerOpen(i))) break;
}

void sdl::close_pads() {
    if (g_pad) SDL_GameControllerClose(g_pad);
    if (g_virtual_pad) SDL_JoystickClose(g_virtual_pad);
    g_pad = nullptr;
    g_virtual_pad = nullptr;
}

void sdl::pad_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.type == SDL_CONTROLLERBUTTONDOWN) note_device(Device::pad);
            if (g_pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pad)) == e.cbutton.which)
                pad_button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (g_pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pad)) == e.caxis.which) {
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) pad_trigger();
                else pad_directions();
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (!g_pad) g_pad = SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (g_pad && SDL_GameControllerGetJoystick(g_pad) &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pad)) == e.cdevice.which) {
                SDL_GameControllerClose(g_pad);
                g_pad = nullptr;
                pad_directions();  // a pad pulled out lets go of its arrows
                pad_trigger();
            }
            break;
        default: break;
    }
}

void pad_pointer_motion(bool menu) {
    if (!g_pad) return;
    int dx = 0, dy = stick_pixels(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_RIGHTY));
    if (menu) {
        dx = stick_pixels(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_RIGHTX)) +
             stick_pixels(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTX));
        dy += stick_pixels(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTY));
    }
    if (dx != 0 || dy != 0) sdl::move_pointer_by(dx, dy);
}

bool attach_virtual_pad() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return false;
    g_virtual_pad = SDL_JoystickOpen(index);
    if (!g_virtual_pad) return false;
    // A trigger's axis rests at its lowest value.
    SDL_JoystickSetVirtualAxis(g_virtual_pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(g_virtual_pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    return true;
}

void set_virtual_pad_button(int button, bool down) {
    if (g_virtual_pad) SDL_JoystickSetVirtualButton(g_virtual_pad, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void set_virtual_pad_axis(int axis, int value) {
    if (g_virtual_pad) SDL_JoystickSetVirtualAxis(g_virtual_pad, axis, Sint16(std::clamp(value, -32768, 32767)));
}

}  // namespace plat
