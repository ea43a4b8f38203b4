// Helpers shared by the tests: a private game directory (the built data with
// a progress file of the test's own), a fresh game, ticks, events and small
// terrain maps.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "state/data.h"

namespace testing_support {

// The built game directory.
std::string built_game_dir();
std::string source_dir();

// A temporary game directory that links to the built data but has its own
// progress file (or none, when progress is nullptr). Removed on destruction.
struct GameDir {
    explicit GameDir(const char* progress = "1\r\n");
    ~GameDir();
    std::string path;
    std::string progress_path() const { return path + "/data/al0.dat"; }
    std::string read_progress() const;  // the raw bytes, or "<missing>"
};

// Resets the whole game state and runs start-up (the window's create and
// the display's init) against the given directory.
void start_game(const GameDir& dir);

// Runs one tick as the runner does: queued events, then the timer.
void tick();
void ticks(int n);

// The journal of one tick: runs it with the journal on and returns its events.
std::vector<std::string> tick_events();
bool has_event(const std::vector<std::string>& events, const std::string& fragment);

// Keys by the game's virtual key codes.
void press_key(int vk);
void release_key(int vk);
void release_all();

// A terrain map: open everywhere except the given solid rectangles
// (x0, y0, x1, y1 inclusive-exclusive).
struct Rect { int x0, y0, x1, y1; };
plat::Bitmap make_map(const std::vector<Rect>& solid, int w = 1024, int h = 768);

// The temporary files of writes to `path` left beside it (textfile.h's
// replace_file names them "NAME.PID-N.tmp").
std::vector<std::string> temporaries_beside(const std::string& path);

// Runs a program and returns its exit status; its output goes to out_file.
int run_program(const std::string& command_line);
std::string read_file(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
// The value of a top-level field of a one-line JSON object (as its text).
std::string json_field(const std::string& line, const std::string& field);

}  // namespace testing_support
