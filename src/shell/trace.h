// --trace: one JSON object per tick, with the variables asked for and,
// with --trace-events, every picture, text, wave and music operation of the
// tick (the platform's journal).
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "shell/runner.h"

class Tracer {
public:
    explicit Tracer(const RunOptions& o) : o_(o) {}
    // Opens the trace file (none asked for: nothing to do); false, with a
    // line naming the file, when it cannot be written.
    bool open();
    // After the tick ran; starts the journal of the next one.
    void tick_done(int64_t tick);
    // False once a write has failed (a full disk): the run stops.
    bool ok() const { return !f_.is_open() || bool(f_); }
    // Closes the trace; false, with a line naming the file, when the last
    // writes failed.
    bool close();

private:
    const RunOptions& o_;
    std::ofstream f_;
};

// The variables a trace holds when none are named.
std::vector<std::string> default_trace_vars();
