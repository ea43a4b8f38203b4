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

// A frame was shown in the window. A page notes when the first one was
// (Module.firstFrameAt, milliseconds since the navigation), the figure of
// its start-up benchmark. Nothing to do on the desktop.
void frame_shown();

// Whether the mouse's motion moves the game's pointer by its own steps
// (true) or puts it where the mouse is (false). The desktop game always
// hides the system pointer and moves its own by steps. A page does so only
// while the browser lends it the mouse (pointer lock, after a click in
// play); otherwise the game's pointer follows the mouse over the page.
bool pointer_moves_by_steps();

// The shell says whether the soldier is in play (aiming) or in the menus.
// A page asks for the pointer lock at the next click in play and gives it
// back in the menus. Nothing to do on the desktop.
void pointer_for_play(bool playing);

}  // namespace plat
