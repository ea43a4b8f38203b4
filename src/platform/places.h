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
struct GameDirChoice {
    std::string dir;
    bool installed = false;  // one of the installed data folders
};
GameDirChoice choose_game_dir(const std::string& given, const std::string& exe_dir,
                              const std::vector<std::string>& installed_dirs);

// True when a file can be created in the folder.
bool folder_writable(const std::string& dir);

// Decides where the progress file (a game file name such as "data/al0.dat")
// lives, and keeps the progress there (progress.h). A game folder of the
// player's own (not `installed`: a build folder, an unpacked archive, one
// given by --game-dir) keeps it beside its data when that folder is
// writable. An installed copy, whatever the permissions (even run as root),
// and an unwritable folder keep it in `user_dir` (default: user_data_dir()),
// seeded from the shipped file when the user has none yet; the game name is
// redirected there. Returns the path used.
std::string place_progress_file(const std::string& game_name, bool installed, const std::string& user_dir = "");

// The user's data folder for the game ($XDG_DATA_HOME/vysadek/ on Linux,
// %APPDATA%\vysadek\ on Windows), created on demand; "" when there is none.
std::string user_data_dir();
// The same, without creating it.
std::string user_data_base();
// $VARIABLE when it holds an absolute path (a relative one is ignored, as
// the XDG rules say), else $HOME/home_relative; "" without a usable HOME.
std::string xdg_base(const char* xdg_variable, const char* home_relative);

}  // namespace plat
