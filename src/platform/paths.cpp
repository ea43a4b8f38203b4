#include <cstdio>
#include <map>

#include "error.h"
#include "journal.h"
#include "progress.h"

namespace plat {

namespace {
std::string g_dir = ".";
std::map<std::string, std::string> g_redirects;  // key: the name with slashes

std::string slashed(const std::string& game_name) {
    std::string p = game_name;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}
}

// Forgets all redirects, so they have to be set after the folder. An empty name means the current
// folder.
void set_game_dir(const std::string& dir) {
    g_dir = dir.empty() ? "." : dir;
    g_redirects.clear();
    progress_reset();
}
const std::string& game_dir() { return g_dir; }

// An empty path removes the redirect.
void redirect(const std::string& game_name, const std::string& path) {
    if (path.empty()) g_redirects.erase(slashed(game_name));
    else g_redirects[slashed(game_name)] = path;
}

std::string resolve(const std::string& game_name) {
    const std::string p = slashed(game_name);
    // A redirect's path is returned as given, without the name checks of resolve_shipped.
    if (auto it = g_redirects.find(p); it != g_redirects.end()) return it->second;
    return resolve_shipped(game_name);
}

std::string resolve_shipped(const std::string& game_name) {
    const std::string p = slashed(game_name);
    if (p.empty() || p[0] == '/' || p.find(':') != std::string::npos ||
        p.find("..") != std::string::npos)
        throw Error("refusing the file name '" + game_name + "'");
    // The program's own folder comes with its slash at the end.
    return g_dir.back() == '/' ? g_dir + p : g_dir + "/" + p;
}

Journal& journal() {
    static Journal j;
    return j;
}

}  // namespace plat
