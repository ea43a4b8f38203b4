// The game shell: start-up, the tick, the screens, the controls and the
// sound rules.
#pragma once
#include <string>

#include "platform/settings.h"

// Start-up (the window's create handler) and the display's init handler.
void create();
void load_shared_assets();
void init();

// One tick of the 20 ms timer: the one main loop of the game.
void Timer1Timer();
void restart_level();
// Loading the next level from a level block or the menu: the 20-tick key
// lock, then the loader.
void load_level(int n);

// Screens.
void draw_title();
// Unpacks, or waits for, the title's picture, and queues the menu's: a run
// from the title shows the title in its first frame.
void unpack_title();
// Queues the menu's pictures for unpacking.
void unpack_menu_soon();
void draw_quit_prompt();
void draw_pause();
void draw_menu();
void draw_loading_screen();

// The prompts that name the controls of the device used last (prompts.cpp):
// the keys as bound, a game pad's buttons or the touch controls.
void draw_title_prompt();   // over the title's "Stiskni ESC"
void draw_controls_help();  // the menu's controls help
void draw_menu_hints();     // over the foot of the menu's picture
const char* lit_settings_plate();  // the menu's settings plate under the pointer
std::string status_line_hint();
std::string pause_caption();
std::string pause_settings_hint();
std::string quit_prompt_caption();
std::string settings_hint();
std::string settings_waiting_hint();  // while a key's row waits for its key

// Controls (the key test is the platform's key_down). Buttons: 0 left,
// 1 right, 2 middle.
void mouse_move(int x, int y);
void down(int button, int x, int y);
void up(int button, int x, int y);
void wheel(int delta);
// The window lost its focus: play pauses (P or ESC resumes, as after P).
void focus_lost();

// The player's settings and their screen (settings_screen.cpp). Start-up
// hands over the settings read and the file they go back to ("": kept in
// memory only) and they take effect at once. They are the file's: their
// language is the player's choice ("" for the desktop's); the language the
// run speaks is plat::language().
void settings_start(const plat::Settings& s, const std::string& path);
const plat::Settings& current_settings();
// The key of an action as the player reads it ("P", "J", "mezerník", ...).
std::string action_key_caption(int action);
bool settings_shown();
void open_settings(bool from_pause);
void draw_settings();
void settings_mouse_move(int x, int y);
void settings_press(int button, int x, int y);
void settings_wheel(int delta);
// The main menu's settings control (screens.cpp).
bool over_settings_control(int x, int y);

// Sound: the music's completion report.
void notify();
