// The loop of a run in a window. A desktop program owns its thread and
// sleeps between the 20 ms ticks; a page in a browser must hand the thread
// back after every frame, and the browser's animation frame calls it again.
// The runner says what one pass does; this drives the passes either way.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

struct LoopPass {
    enum What { Waiting, Ticked, Over } what = Waiting;
    uint64_t next_due = 0;  // milliseconds() when the next tick is due
};

// Calls `pass` until it says Over, then `finish` once; returns what finish
// returns (the run's exit status). A pass runs at most one tick.
//
// On the desktop the loop sleeps until the next tick is due (at most 5 ms
// at a time, so events are read meanwhile). In a browser each animation
// frame runs the ticks that are due, a bounded number of them, and returns
// to the browser; there run_loop itself does not return: when the run is
// over, finish runs, the platform shuts down and the program ends with
// finish's status.
int run_loop(std::function<LoopPass()> pass, std::function<int()> finish);

// The files the game keeps (progress, settings) were changed: a browser
// copies them to its lasting storage. Nothing to do on the desktop.
void files_changed();

}  // namespace plat
