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
