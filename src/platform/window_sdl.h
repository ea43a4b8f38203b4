// What the window's pieces share: the SDL objects of a run in a window,
// owned by window_sdl.cpp, and the few calls the pieces make of each other.
// Internal to the platform: SDL's types may stand here, and no floor above
// the platform can include it.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "system.h"

namespace plat {

struct Picture;
namespace sdl {

// window_sdl.cpp: the window, its renderer and the screen's texture (all
// null in a headless run), and the run's options.
extern Options options;
extern SDL_Window* window;
extern bool closed;
extern bool fullscreen;
// The window's renderer (null in a headless run).
SDL_Renderer* renderer();
// The system's pointer held in the window, reporting steps (in play), or
// free, the game's pointer following it (the menus): it is put where the
// game's pointer is, so the game's does not jump.
void steer_pointer_by_steps(bool on);

// window_sdl.cpp: shows the game's pixels (1024 x 768) in the window, at the
// refresh, noting the time and the moment of the game it shows for
// --frame-times (the number of the tick's flip, with the fraction of the way
// from the one before in a frame between two ticks). Whether the renderer's
// presents wait for the display's refresh.
void present(const uint32_t* px, double moment);
extern bool vsync;

// smooth_sdl.cpp: smooth motion. A flip notes the tick's draws and leaves
// the presenting to present_between_ticks (true) when smooth motion runs;
// the window's loop calls that while it waits for the next tick (due at
// next_due, milliseconds()): at the next refresh it shows the frame
// between the last two ticks, after sleeping for it when it may wait (the
// desktop; a page's animation frame is the refresh). Where presents do not
// wait for the refresh (Xvfb, the software renderer), one is simulated:
// --refresh's, else the display's, else 60 Hz; wait_for_refresh sleeps
// until it before a present (with --refresh in exact frames too).
bool smooth_running();
bool smooth_flip();
void present_between_ticks(uint64_t next_due, bool may_wait);
bool simulated_refresh();
double refresh_period_ms();
void wait_for_refresh();
void presented();
double precise_ms();  // milliseconds() with its fraction

// events_sdl.cpp: the game's input queue, fed as a player's input would be.
void push_key(int vk, bool down);
void push_button(int button, bool down);
// Moves the game's pointer by (dx, dy), kept on the screen, and queues the move.
void move_pointer_by(int dx, int dy);

// pad_sdl.cpp: the game pad.
void open_first_pad();
void close_pads();
// Takes a game controller's event (buttons, axes, plugged in or pulled out).
void pad_event(const SDL_Event& e);

// touch_sdl.cpp: the touch screen. start_touch forgets every finger and
// must come before the renderer is made (it keeps the system's place of a
// finger, which the renderer rewrites); touch_event takes a finger's event;
// touch_let_go lets go of what every finger holds (the focus went);
// draw_touch_controls draws the controls over the presented picture.
void start_touch();
void touch_event(const SDL_Event& e);
void touch_let_go();
void draw_touch_controls(SDL_Renderer* r);

// text_sdl.cpp: the fonts, let go when the window closes.
void close_fonts();

}  // namespace sdl

// pictures_sdl.cpp: a picture from an SDL surface (freed by it).
std::unique_ptr<Picture> picture_from_surface(SDL_Surface* s, const std::string& name, bool transparent,
                                              uint32_t key);

}  // namespace plat
