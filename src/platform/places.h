// Where the game's files live: the game directory (data/ and levely/) and the
// progress file, which moves to the user's data folder when the game
// directory cannot be written (an installed copy).
#pragma once
#include <string>
#include <vector>

namespace plat {

// The game directory: `given` (--game-dir) when set; else the executable's
// own folder when it holds data/ (a build folder, an unpacked archive); else
// the first of the installed data folders that holds data/; else the working
// directory. A data/ folder in the working directory never wins over the
// game's own.
std::string choose_game_dir(const std::string& given, const std::string& exe_dir,
                            const std::vector<std::string>& installed_dirs);

// True when a file can be created in the folder.
bool folder_writable(const std::string& dir);

// Decides where the progress file (a game file name such as "data/al0.dat")
// lives. Beside the game data when that folder is writable; otherwise in
// `user_dir` (default: user_data_dir()), seeded from the shipped file when the user has none yet, and
// the game name is redirected there. Returns the path used.
std::string place_progress_file(const std::string& game_name, const std::string& user_dir = "");

// The user's data folder for the game ($XDG_DATA_HOME/vysadek/ on Linux),
// created on demand; "" when there is none.
std::string user_data_dir();

}  // namespace plat
