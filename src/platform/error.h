// Where the game's files are: game names mapped to paths below the game
// directory. The error every service raises is formats/error.h's.
#pragma once
#include <string>

#include "formats/error.h"

namespace plat {

// Maps a game file name ("data\zbrane.dat", "data/al0.dat") to a path on
// disk below the game directory: backslashes become slashes. Names are the
// game's own constants; an absolute name or one that climbs out with ".."
// is refused all the same.
std::string resolve(const std::string& game_name);
// The same below the game directory, whatever redirects it (the Czech
// pictures under a language's own).
std::string resolve_shipped(const std::string& game_name);
// From now on the game name resolves to `path` instead (the progress file
// in the user's data folder, a language's pictures), until the game
// directory is set again; an empty path ends the redirection.
void redirect(const std::string& game_name, const std::string& path);
void set_game_dir(const std::string& dir);
const std::string& game_dir();

}  // namespace plat
