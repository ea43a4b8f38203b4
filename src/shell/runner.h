// The ways to run the game: in a window with the 20 ms timer, headless (no
// window, no sound, ticks back to back) for tests and replays, and the
// benchmark (bench.cpp). The input scripts they play and record are
// script.h's; the trace and the recording, trace.h's and record.h's.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/touch.h"
#include "shell/script.h"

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

// Runs the game headless; returns the exit status.
int run_headless(const HeadlessOptions& o);
// Runs the game in its window until it closes (or for o.ticks ticks);
// returns the exit status. The input script, when given, is played into the
// window's event queue; tracing and recording work as headless.
int run_window(const RunOptions& o = {});
// Delivers queued mouse events and the music's completion report to the
// game's handlers (both modes, between ticks).
void deliver_events();
// The window's events as the pump queued them, delivered one by one as a
// replay delivers them: each event's handlers (and a pointer move they
// cause) run before the next event. Each is shown to `seen` first (the
// recording). The window runs and their tests share it.
void deliver_window_events(const std::function<void(const plat::InputEvent&)>& seen = {});
// One input script event as a headless run delivers it before its tick:
// a key changes the key states, any other event reaches its handlers at
// once (with a pointer move they cause).
void apply_script_event(const ScriptEvent& e);
// A run started in a level (level > 0): the rest of its pictures, and the
// menu's, are unpacked once its first tick has shown the first view.
void after_first_tick(int level);
// Straight into play of level n, as if chosen in the menu, without the
// loading screen; what its first tick shows is unpacked before it returns.
void start_level_directly(int n);
// What the screen shown now takes by touch (a window run tells the
// platform once a tick).
plat::TouchScreen touch_screen_now();
// Reports what one tick costs, with rendering (bench.cpp).
int run_bench(int ticks);
