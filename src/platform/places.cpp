#include "places.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "error.h"
#include "filenames.h"
#include "progress.h"
#include "settings.h"

namespace plat {

namespace fs = std::filesystem;

GameDirChoice choose_game_dir(const std::string& given, const std::string& exe_dir,
                              const std::vector<std::string>& installed_dirs) {
    if (!given.empty()) return {given, false};
    std::error_code ec;
    if (!exe_dir.empty() && fs::is_directory(native_path(exe_dir) / "data", ec)) return {exe_dir, false};
    for (const std::string& d : installed_dirs)
        if (!d.empty() && fs::is_directory(native_path(d) / "data", ec)) return {d, true};
    return {".", false};
}

bool folder_writable(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(native_path(dir), ec)) return false;
    // Trying is the only test that holds for permissions, ACLs and read-only
    // mounts alike.
    const fs::path probe = native_path(dir) / ".vysadek-write-test";
    bool ok = static_cast<bool>(std::ofstream(probe, std::ios::binary | std::ios::trunc));
    fs::remove(probe, ec);
    return ok;
}

std::string place_progress_file(const std::string& game_name, bool installed, const std::string& user_dir) {
    const fs::path shipped = native_path(resolve(game_name));
    if (!installed && folder_writable(utf8_path(shipped.parent_path()))) {
        progress_in_file(utf8_path(shipped));
        return utf8_path(shipped);
    }
    const std::string dir = user_dir.empty() ? user_data_dir() : user_dir;
    if (dir.empty()) {
        // No user folder at all (no home): the shipped file is read, and a
        // write, if the folder refuses it, is reported naming that file.
        progress_in_file(utf8_path(shipped));
        return utf8_path(shipped);
    }
    const fs::path mine = native_path(dir) / shipped.filename();
    std::error_code ec;
    fs::create_directories(native_path(dir), ec);
    if (!fs::exists(mine, ec) && fs::exists(shipped, ec)) fs::copy_file(shipped, mine, ec);
    // Where the copy could not be made (a read-only user folder), the shipped
    // file is read until the user's own exists; writes go to the user's file
    // and a failure names it.
    progress_in_file(utf8_path(mine), utf8_path(shipped));
    redirect(game_name, utf8_path(mine));
    return utf8_path(mine);
}

std::string user_data_dir() {
    const std::string dir = user_data_base();
    if (dir.empty()) return "";
    std::error_code ec;
    fs::create_directories(native_path(dir), ec);
    return dir;
}

std::string xdg_base(const char* xdg_variable, const char* home_relative) {
    // The XDG rule: a relative value is invalid and ignored.
    const char* xdg = std::getenv(xdg_variable);
    if (xdg && fs::path(xdg).is_absolute()) return xdg;
    const char* home = std::getenv("HOME");
    if (home && fs::path(home).is_absolute()) return (fs::path(home) / home_relative).string();
    return "";
}

}  // namespace plat

namespace plat {

// The user's data folder: SDL's preference folder where that is the
// convention (Windows: %APPDATA%), the XDG data folder elsewhere.
std::string user_data_base() {
#if defined(_WIN32) || defined(__APPLE__) || defined(__EMSCRIPTEN__)
    char* p = SDL_GetPrefPath("", "vysadek");
    if (!p) return "";
    std::string s = p;
    SDL_free(p);
    return s;
#else
    const std::string base = xdg_base("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "" : (fs::path(base) / "vysadek").string() + "/";
#endif
}

}  // namespace plat

namespace plat {

// The settings live with the user's configuration: SDL's preference folder
// where that is the convention, the XDG configuration folder elsewhere.
std::string user_settings_file() {
#if defined(_WIN32) || defined(__APPLE__) || defined(__EMSCRIPTEN__)
    char* p = SDL_GetPrefPath("", "vysadek");
    if (!p) return "";
    std::string s = p;
    SDL_free(p);
    return s + "settings.ini";
#else
    const std::string base = xdg_base("XDG_CONFIG_HOME", ".config");
    return base.empty() ? "" : (fs::path(base) / "vysadek" / "settings.ini").string();
#endif
}

}  // namespace plat
