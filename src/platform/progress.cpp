#include "progress.h"

#include "error.h"
#include "filenames.h"
#include "textfile.h"

namespace plat {

namespace {

enum class Where { GameFile, File, Memory };
Where g_where = Where::GameFile;
// g_path and g_seed matter only for Where::File, g_text and g_name only for Where::Memory.
std::string g_path, g_seed, g_text, g_name;
const char* const game_file = "data/al0.dat";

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
        case Where::GameFile: text = read_file(resolve(game_file)); break;
        case Where::File: {
            if (!g_seed.empty() && file_kind(g_path) == FileKind::Missing) text = read_file(g_seed);
            else text = read_file(g_path);
            break;
        }
        case Where::Memory: text = g_text; break;
    }
    if (!text) return std::nullopt;
    return parse_first_int(*text);
}

bool progress_missing() {
    auto missing = [](const std::string& path) { return file_kind(path) == FileKind::Missing; };
    switch (g_where) {
        case Where::GameFile: return missing(resolve(game_file));
        case Where::File: return missing(g_path) && (g_seed.empty() || missing(g_seed));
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
