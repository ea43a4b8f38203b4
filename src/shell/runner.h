// The two ways to run the game: in a window with the 20 ms timer, and
// headless (no window, no sound, ticks back to back) for tests and replays.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ScriptEvent {
    int tick = 0;
    enum Kind { Key, Move, Press, Release, Wheel } kind = Key;
    int vk = 0;
    bool down = false;
    int x = 0, y = 0, button = 0, wheel = 0;
};

// Parses an input script: one event per line, '#' comments. Throws
// std::runtime_error naming the line of a malformed one.
std::vector<ScriptEvent> parse_input_script(const std::string& text, const std::string& name);

struct HeadlessOptions {
    int64_t ticks = -1;  // -1: up to the script's last tick (at least 1)
    int level = 0;       // go straight into play of this level
    std::vector<ScriptEvent> input;
    std::string trace_file;
    std::vector<std::string> trace_vars;
    bool trace_events = false;
    std::vector<std::pair<int64_t, std::string>> screenshots;
};

std::vector<std::string> default_trace_vars();
// Runs the game headless; returns the exit status.
int run_headless(const HeadlessOptions& o);
// Runs the game in its window until it closes; returns the exit status.
int run_window();
// Delivers queued mouse events and the music's completion report to the
// game's handlers (both modes, between ticks).
void deliver_events();
// Straight into play of level n, as if chosen in the menu, without the
// loading screen.
void start_level_directly(int n);
// Reports the mean cost of one tick, with rendering, in the menu and in play.
int run_bench(int ticks);
