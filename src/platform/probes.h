// What tests look at and drive inside the platform, and the game never
// uses: the mixer's state as the settings left it, and a virtual game pad.
// Kept out of the services' own headers so that what the game calls stays
// what a player's run does.
#pragma once

#include <cstdint>
#include <vector>

#include "touch.h"

namespace plat {

// The mixer's volumes now, 0 to 128 (the channels' mean and the music's):
// what the levels became. Both 0 without audio (sound_sdl.cpp).
void mixer_volumes(int& effects, int& music);
// The mixer's channels sounding (or waiting) now, and how many of them wait.
void mixer_channels(int& sounding, int& waiting);

// A virtual game pad, plugged in as a real one would be (pad_sdl.cpp).
// Buttons and axes are numbered as SDL's game controller numbers them (A 0,
// B 1, X 2, Y 3, Back 4, Start 6, shoulders 9 and 10, cross 11..14 up,
// down, left, right; axes: left stick 0 and 1, right stick 2 and 3,
// triggers 4 and 5; a trigger's axis runs from -32768 at rest to 32767
// fully pressed).
bool attach_virtual_pad();
void set_virtual_pad_button(int button, bool down);
void set_virtual_pad_axis(int axis, int value);

// The touch controls (touch_sdl.cpp): whether they show now, and where a
// control of the screen shown lies in the window, as a finger event gives a
// place (fractions of the window's width and height); false when the
// screen has no such control.
bool touch_controls_shown();
bool touch_control_place(TouchControl c, float& x, float& y);
// The window made another size, and the window's pixels as last presented
// (0xRRGGBB, rows top to bottom, its size in w and h) (window_sdl.cpp).
void resize_window(int w, int h);
std::vector<uint32_t> window_picture(int& w, int& h);

}  // namespace plat
