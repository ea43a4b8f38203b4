// The signals that ask a run to stop (Ctrl+C, kill, a closed terminal): a
// headless run ends between two ticks, with its files whole.
#pragma once

namespace plat {

// From now on SIGINT, SIGTERM and SIGHUP (where the system has it) are only
// noted; a second one of them ends the program at once.
void catch_stop_signals();
// The signal received since, or 0.
int stop_signal();

}  // namespace plat
