#include "progress.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "error.h"
#include "filenames.h"
#include "textfile.h"

namespace plat {

namespace {

enum class Where { GameFile, File, Memory };
Where g_where = Where::GameFile;
std::string g_path, g_seed, g_text, g_name;
const char* const game_file = "data/al0.dat";

std::optional<std::string> read_text(const std::string& path) {
    std::ifstream f(native_path(path), std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream s;
    s << f.rdbuf();
    if (f.bad()) return std::nullopt;
    return s.str();
}

}  // namespace

void progress_in_file(const std::string& path, const std::string& seed) {
    g_where = Where::File;
    g_path = path;
    g_seed = seed;
}

void progress_in_memory(const std::string& text, const std::string& name) {
    g_where = Where::Memory;
    g_text = text;
    g_name = name;
}

void progress_reset() {
    g_where = Where::GameFile;
    g_path.clear();
    g_seed.clear();
}

std::string progress_name() {
    switch (g_where) {
        case Where::GameFile: return resolve(game_file);
        case Where::File: return g_path;
        case Where::Memory: return g_name;
    }
    return g_path;
}

std::optional<int> progress_read() {
    std::optional<std::string> text;
    switch (g_where) {
        case Where::GameFile: text = read_text(resolve(game_file)); break;
        case Where::File: {
            std::error_code ec;
            if (!g_seed.empty() && !std::filesystem::exists(native_path(g_path), ec)) text = read_text(g_seed);
            else text = read_text(g_path);
            break;
        }
        case Where::Memory: text = g_text; break;
    }
    if (!text) return std::nullopt;
    return parse_first_int(*text);
}

bool progress_missing() {
    std::error_code ec;
    switch (g_where) {
        case Where::GameFile: return !std::filesystem::exists(native_path(resolve(game_file)), ec);
        case Where::File:
            return !std::filesystem::exists(native_path(g_path), ec) &&
                   (g_seed.empty() || !std::filesystem::exists(native_path(g_seed), ec));
        case Where::Memory: return g_text.empty();
    }
    return false;
}

void progress_write(int value) {
    const std::string text = std::to_string(value) + "\r\n";
    if (g_where == Where::Memory) {
        g_text = text;
        return;
    }
    replace_file(g_where == Where::File ? g_path : resolve(game_file), text);
}

}  // namespace plat
