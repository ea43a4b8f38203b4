// Start-up and the window: SDL set-up, the event pump, the message box.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

struct Options {
    bool headless = false;
    bool windowed = false;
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
// The game asks to close the window (the program ends).
void close_window();
bool window_closed();
uint64_t milliseconds();
void sleep_until(uint64_t ms);
void hide_pointer();
void show_error(const std::string& message);

}  // namespace plat

namespace plat {
// The folder of the running executable (with a trailing slash), or "".
std::string executable_dir();
}  // namespace plat
