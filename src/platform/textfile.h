// Text files: the progress file.
#pragma once
#include <optional>
#include <string>

#include "formats/progress_number.h"

namespace plat {

// Reads the first integer of the first line; nothing when the file is
// missing, unreadable or does not start with an integer.
std::optional<int> read_first_int(const std::string& game_file);
// The whole text of the file at `path`; "" when it is missing or unreadable.
std::string read_text_file(const std::string& path);
// Replaces the file at `path` with the text, crash-safe: a temporary file
// beside it (of this write's own, filenames.h's temporary_name), flushed to
// the disk, renamed over it. Throws plat::Error naming
// the file; on failure the old file stays and no temporary file is left.
void replace_file(const std::string& path, const std::string& text);
// Replaces the file with the number in decimal digits and CR LF, crash-safe
// (a temporary file renamed over it). Throws plat::Error on failure.
void write_number_line(const std::string& game_file, int value);

}  // namespace plat
