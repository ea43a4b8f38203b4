#include "places.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "error.h"

namespace plat {

namespace fs = std::filesystem;

std::string choose_game_dir(const std::string& given, const std::string& exe_dir,
                            const std::vector<std::string>& installed_dirs) {
    if (!given.empty()) return given;
    std::error_code ec;
    if (!exe_dir.empty() && fs::is_directory(fs::path(exe_dir) / "data", ec)) return exe_dir;
    for (const std::string& d : installed_dirs)
        if (!d.empty() && fs::is_directory(fs::path(d) / "data", ec)) return d;
    return ".";
}

bool folder_writable(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    // Trying is the only test that holds for permissions, ACLs and read-only
    // mounts alike.
    const fs::path probe = fs::path(dir) / ".vysadek-write-test";
    bool ok = static_cast<bool>(std::ofstream(probe, std::ios::binary | std::ios::trunc));
    fs::remove(probe, ec);
    return ok;
}

std::string place_progress_file(const std::string& game_name, const std::string& user_dir) {
    const fs::path shipped = resolve(game_name);
    if (folder_writable(shipped.parent_path().string())) return shipped.string();
    const std::string dir = user_dir.empty() ? user_data_dir() : user_dir;
    if (dir.empty()) return shipped.string();
    const fs::path mine = fs::path(dir) / shipped.filename();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::exists(mine, ec) && fs::exists(shipped, ec))
        fs::copy_file(shipped, mine, ec);  // a failed seed reads as "only the first mission open"
    redirect(game_name, mine.string());
    return mine.string();
}

std::string user_data_dir() {
    char* p = SDL_GetPrefPath("", "vysadek");
    if (!p) return "";
    std::string s = p;
    SDL_free(p);
    return s;
}

}  // namespace plat
