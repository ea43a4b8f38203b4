// --trace: one JSON object per tick, with the variables asked for and,
// with --trace-events, every picture, text, wave and music operation.
#include "shell/trace.h"

#include <cstdio>

#include "platform/filenames.h"
#include "platform/journal.h"
#include "platform/system.h"
#include "state/data.h"

std::vector<std::string> default_trace_vars() {
    return {"level", "section", "world_x", "world_y", "scroll_step", "soldier_x", "soldier_y",
            "facing", "health", "soldier_dead", "on_ground", "jump_phase", "fall_speed", "weapon",
            "weapons_owned", "title_screen", "in_menu", "paused", "quit_prompt", "loading_frames",
            "death_frames", "key_delay", "levels_open", "game_won"};
}

bool Tracer::open() {
    plat::journal().enabled = o_.trace_events;
    if (o_.trace_file.empty()) return true;
    if (!plat::open_for_write(f_, o_.trace_file))
        std::fprintf(stderr, "vysadek: cannot write %s\n", o_.trace_file.c_str());
    return bool(f_);
}

void Tracer::tick_done(int64_t tick) {
    if (f_.is_open()) {
        std::string line = "{\"tick\":" + std::to_string(tick);
        for (const auto& v : o_.trace_vars) line += "," + plat::json_string(v) + ":" + variable_json(v);
        if (o_.trace_events) {
            line += ",\"events\":[";
            for (size_t i = 0; i < plat::journal().events.size(); ++i)
                line += (i ? "," : "") + plat::journal().events[i];
            line += "]";
        }
        f_ << line << "}\n";
        // In a window a tick is written as it ends, so the trace can be
        // followed while the game runs.
        if (!plat::headless()) f_.flush();
    }
    plat::journal().events.clear();
}

bool Tracer::close() {
    if (!f_.is_open()) return true;
    f_.close();
    if (!f_.fail()) return true;
    std::fprintf(stderr, "vysadek: cannot write %s (is the disk full?)\n", o_.trace_file.c_str());
    return false;
}
