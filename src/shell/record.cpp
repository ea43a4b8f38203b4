// --record: the input events the game consumed, as an input script.
#include "shell/record.h"

#include <cstdio>

#include "platform/filenames.h"
#include "platform/texts.h"
#include "state/data.h"

bool Recorder::open(const std::string& path, int level, const char* where) {
    if (path.empty()) return true;
    path_ = path;
    if (!plat::open_for_write(f_, path)) {
        std::fprintf(stderr, "vysadek: cannot write %s\n", path.c_str());
        return false;
    }
    level_ = level;
    // The language the run starts in: the settings screen may change it
    // on the way, and the replay changes it the same way.
    language_ = plat::language();
    // The progress the run starts from decides which missions the menu
    // opens, so a replay starts from the same (in memory).
    f_ << "# Výsadek " VYSADEK_VERSION ", a game recorded " << where << ".\n"
       << "# Starting level: " << (level ? std::to_string(level) : std::string("none (the title picture)"))
       << "\n"
       << "#! progress: " << game.levels_open << "\\r\\n\n";
    f_.flush();
    if (ok()) return true;
    std::fprintf(stderr, "vysadek: cannot write %s (is the disk full?)\n", path_.c_str());
    return false;
}

bool Recorder::finish(int64_t ticks) {
    if (!f_.is_open()) return true;
    // The run line serves a copy under tests/replays/ as it is.
    // A headless run is Czech unless told: another language is named,
    // so the replay draws what the player saw.
    const std::string args = (level_ ? "--level " + std::to_string(level_) + " " : std::string()) +
                             (language_ != "cs" ? "--lang " + language_ + " " : std::string()) +
                             "--ticks " + std::to_string(ticks);
    f_ << "# Ran " << ticks << " ticks. Replay: vysadek --headless " << args << " --input FILE\n"
       << "#! run: " << args << "\n";
    f_.close();
    if (!f_.fail()) return true;
    std::fprintf(stderr, "vysadek: cannot write %s (is the disk full?)\n", path_.c_str());
    return false;
}
