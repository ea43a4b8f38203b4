// --record: the input events the game consumed, as an input script that
// replays the run (its first lines name the version, the starting level
// and the progress; its last, the run line). A write that fails (a full
// disk) stops the run with a line naming the file.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

#include "shell/script.h"

class Recorder {
public:
    // Starts the recording at `path` ("": none); `where` says how the game
    // runs ("headless", "in a window"). False, said, when it cannot write.
    bool open(const std::string& path, int level, const char* where);
    void add(const ScriptEvent& e) {
        if (f_.is_open()) f_ << format_script_event(e) << "\n";
    }
    void tick_done() {
        if (f_.is_open()) f_.flush();  // a crash keeps the run up to its last tick
    }
    bool ok() const { return !f_.is_open() || bool(f_); }
    // Ends the recording with its run line; false, with a line naming the
    // file, when a write failed.
    bool finish(int64_t ticks);

private:
    std::ofstream f_;
    std::string path_;
    int level_ = 0;
    std::string language_ = "cs";
};
