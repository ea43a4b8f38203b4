// Start-up and the window: SDL set-up, the event pump, the message box.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct Options {
    bool headless = false;
    bool windowed = false;
    // Present through SDL's own software renderer, never the graphics card.
    bool software = false;
    // A window run writes here when each frame reached the screen, in
    // microseconds since the first, one a line (--frame-times: for
    // measuring how evenly the frames come).
    std::string frame_times;
    // A window run whose presents do not wait for the display's refresh
    // (Xvfb, the software renderer) presents as a display refreshing this
    // many times a second would (--refresh HZ; 0: presents at once in exact
    // frames, at the display's refresh in smooth motion).
    int refresh = 0;
};

// Opens what the mode needs: in a window the display and audio (running
// silently, with one note on stderr, when no audio device opens); headless
// neither. Fonts and image decoding in both. Throws plat::Error.
void init(const Options& o);
void shutdown();
// Starts sound output on its own, so a broken or missing sound driver only
// makes the game silent (one note on stderr). Called by init in a window.
void start_audio();
void stop_audio();
bool headless();

// Pumps the window's events: key changes update the key states, mouse
// events are queued (see input.h). Returns false once the window was closed.
bool pump_events();
// Once per tick in a window: the game pad's sticks move the pointer (in the
// menu both sticks, in play the right stick's vertical aims).
void pad_pointer_motion(bool menu);
// Queues input events in the window's event queue, to be read by the next
// pump_events() as if a player had made them (a scripted window run).
struct InputEvent;
void inject_events(const std::vector<InputEvent>& events);
// Queues a key of the keyboard (input.h's code) as the keyboard would: the
// key bindings apply to it, where a script's keys name the game's keys.
void inject_physical_key(int code, bool down);
// Full screen or a window (Alt+Enter toggles it too). Headless only kept.
void set_fullscreen(bool on);
bool fullscreen();
// How the picture is scaled to the screen or the window: as large as it
// fits, or by whole numbers (every game pixel the same size, with bars);
// smoothed or sharp. Kept until the window opens when said before.
void set_scaling(bool whole, bool sharp);
// Exact frames (false: each tick shown as it is) or smooth motion (true: a
// window shows frames at the display's refresh, the moving parts between
// their places of the last two ticks). Only what the window shows changes.
void set_smooth_motion(bool on);
// The game asks to close the window (the program ends).
void close_window();
bool window_closed();
// Forgets a close the game asked for (the bench plays one run after another).
void forget_close();
uint64_t milliseconds();
void sleep_until(uint64_t ms);
void hide_pointer();
void show_error(const std::string& message);
// The desktop's language as a locale name: LC_ALL, LC_MESSAGES or LANG (the
// first one set), else the system's first preferred locale; "" when none.
std::string desktop_locale();

}  // namespace plat

namespace plat {
// The folder of the running executable (with a trailing slash), or "".
std::string executable_dir();
// The names of the files in a folder, sorted; none when it cannot be read.
std::vector<std::string> files_in(const std::string& folder);
}  // namespace plat
