// The two ways to run the game: in a window with the 20 ms timer, and
// headless (no window, no sound, ticks back to back) for tests and replays.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ScriptEvent {
    int tick = 0;
    enum Kind { Key, Move, Press, Release, Wheel, FocusLost } kind = Key;
    int vk = 0;
    bool down = false;
    int x = 0, y = 0, button = 0, wheel = 0;
};

// Parses an input script: one event per line, '#' comments. Throws
// std::runtime_error naming the line of a malformed one.
std::vector<ScriptEvent> parse_input_script(const std::string& text, const std::string& name);
// The progress an input script was recorded with: its "#! progress: TEXT"
// line, the text as the progress file held it ("2\r\n" written 2\r\n).
std::optional<std::string> script_progress(const std::string& text);
// One event as a line of an input script (without the line end).
std::string format_script_event(const ScriptEvent& e);

struct HeadlessOptions {
    int64_t ticks = -1;  // -1: up to the script's last tick (at least 1); in a window: until closed
    int level = 0;       // go straight into play of this level
    std::vector<ScriptEvent> input;
    std::string trace_file;
    std::vector<std::string> trace_vars;
    bool trace_events = false;
    std::vector<std::pair<int64_t, std::string>> screenshots;
    std::string record_file;  // every input event the game consumes, as an input script
};
using RunOptions = HeadlessOptions;

std::vector<std::string> default_trace_vars();
// Runs the game headless; returns the exit status.
int run_headless(const HeadlessOptions& o);
// Runs the game in its window until it closes (or for o.ticks ticks);
// returns the exit status. The input script, when given, is played into the
// window's event queue; tracing and recording work as headless.
int run_window(const RunOptions& o = {});
// Delivers queued mouse events and the music's completion report to the
// game's handlers (both modes, between ticks).
void deliver_events();
// Straight into play of level n, as if chosen in the menu, without the
// loading screen; what its first tick shows is unpacked before it returns.
void start_level_directly(int n);
// Reports the mean cost of one tick, with rendering, in the menu and in play.
int run_bench(int ticks);
