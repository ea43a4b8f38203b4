// Where the highest mission reached is kept. A window run keeps it in a file
// (beside the game data or in the user's folder, see places.h); a headless
// run keeps it in memory, so a test, a replay or a benchmark never changes a
// player's progress, unless it is given a file of its own (--progress).
#pragma once
#include <optional>
#include <string>

namespace plat {

// The progress lives in the file at `path`. While that file does not exist
// yet, reading takes `seed` instead (the shipped file, when the user's copy
// could not be made); writing always goes to `path`.
void progress_in_file(const std::string& path, const std::string& seed = "");
// The progress lives in memory, starting from `text` as a file would hold it
// ("3\r\n"; anything else reads as missing or damaged). `name` is what
// messages call it.
void progress_in_memory(const std::string& text, const std::string& name);
// Back to the default: the game file "data/al0.dat" of the game directory.
void progress_reset();

// The value, or nothing when the file is missing, unreadable or does not
// start with a number.
std::optional<int> progress_read();
// True when there is no progress kept yet (no file, nor a shipped one to
// start from; in memory, no text): a new player's, not a damaged one.
bool progress_missing();
// Replaces the value: a file is written crash-safe (a temporary file, synced,
// renamed over it). Throws plat::Error naming the file; the old file stays
// and no temporary file is left behind.
void progress_write(int value);
// The file read and written (or the memory's name), for messages.
std::string progress_name();

}  // namespace plat
