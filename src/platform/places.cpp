#include "places.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "error.h"
#include "filenames.h"
#include "progress.h"
#include "settings.h"

namespace plat {

GameDirChoice choose_game_dir(const std::string& given, const std::string& exe_dir,
                              const std::vector<std::string>& installed_dirs) {
    if (!given.empty()) return {given, false};
    auto has_data = [](const std::string& dir) { return file_kind(dir + "/data") == FileKind::Folder; };
    if (!exe_dir.empty() && has_data(exe_dir)) return {exe_dir, false};
    for (const std::string& d : installed_dirs)
        if (!d.empty() && has_data(d)) return {d, true};
    return {".", false};
}

bool folder_writable(const std::string& dir) {
    if (file_kind(dir) != FileKind::Folder) return false;
    // Trying is the only test that holds for permissions, ACLs and read-only
    // mounts alike.
    const std::string probe = dir + "/.vysadek-write-test";
    std::FILE* f = open_file(probe, "wb");
    if (!f) return false;
    std::fclose(f);
    remove_file(probe);
    return true;
}

std::string place_progress_file(const std::string& game_name, bool installed, const std::string& user_dir) {
    const std::string shipped = resolve(game_name);
    if (!installed && folder_writable(parent_folder(shipped))) {
        progress_in_file(shipped);
        return shipped;
    }
    const std::string dir = user_dir.empty() ? user_data_dir() : user_dir;
    if (dir.empty()) {
        // No user folder at all (no home): the shipped file is read, and a
        // write, if the folder refuses it, is reported naming that file.
        progress_in_file(shipped);
        return shipped;
    }
    const std::string mine = utf8_path(native_path(dir) / native_path(last_part(shipped)));
    make_folders(dir);
    if (file_kind(mine) == FileKind::Missing && file_kind(shipped) != FileKind::Missing)
        copy_file_to_new(shipped, mine);
    // Where the copy could not be made (a read-only user folder), the shipped
    // file is read until the user's own exists; writes go to the user's file
    // and a failure names it.
    progress_in_file(mine, shipped);
    redirect(game_name, mine);
    return mine;
}

std::string user_data_dir() {
    const std::string dir = user_data_base();
    if (dir.empty()) return "";
    make_folders(dir);
    return dir;
}

std::string xdg_base(const char* xdg_variable, const char* home_relative) {
    // The XDG rule: a relative value is invalid and ignored.
    const char* xdg = std::getenv(xdg_variable);
    if (xdg && native_path(xdg).is_absolute()) return xdg;
    const char* home = std::getenv("HOME");
    if (home && native_path(home).is_absolute()) return utf8_path(native_path(home) / home_relative);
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
    return base.empty() ? "" : utf8_path(native_path(base) / "vysadek") + "/";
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
    return base.empty() ? "" : utf8_path(native_path(base) / "vysadek" / "settings.ini");
#endif
}

}  // namespace plat
