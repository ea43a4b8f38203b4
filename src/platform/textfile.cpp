/*
 * Reads short texts or a leading number from files, and replaces a text file as a whole. The
 * reading functions report failure by an empty result, the writing ones by throwing Error.
 * replace_file() has write_synced() fill a temporary neighbour and renames it only after a
 * successful flush and close. Functions that take a game_file pass it through resolve() first; a
 * path is used as given.
 */
#include "textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "error.h"
#include "filenames.h"
#include "main_loop.h"

namespace plat {

std::optional<int> read_first_int(const std::string& game_file) {
    std::ifstream f(native_path(resolve(game_file)), std::ios::binary);
    if (!f) return std::nullopt;
    std::string line;
    if (!std::getline(f, line)) return std::nullopt;
    return parse_first_int(line);
}

std::string read_text_file(const std::string& path) {
    std::ifstream f(native_path(path), std::ios::binary);
    if (!f) return "";
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return f.bad() ? "" : text;
}

// Spaces, tabs or a CR may follow the number, other characters may not: " -42 \r" gives -42, while
// "12abc" and a lone "+" give nothing.
std::optional<int> parse_first_int(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits) return std::nullopt;
    if (i < line.size() && line[i] != '\r' && line[i] != ' ' && line[i] != '\t') return std::nullopt;
    try {
        // 2147483648 fits a long long and is refused by the range test; a number too long even for
        // that makes stoll throw and also gives nothing.
        long long v = std::stoll(line.substr(start, i - start));
        if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
        return int(v);
    } catch (...) {
        return std::nullopt;
    }
}

namespace {

// Writes the whole text to `path` and flushes it to the disk, so that the
// rename that follows can never leave an empty file after a power cut.
// `made` tells whether the file was created (and so is ours to remove).
bool write_synced(const std::string& path, const std::string& text, bool& made) {
    std::FILE* f = open_file(path, "wb");
    made = f != nullptr;
    if (!f) return false;
    // fflush comes before the sync below, which only reaches data that has already left the stdio
    // buffer.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
#ifdef _WIN32
    ok = ok && _commit(_fileno(f)) == 0;
#else
    ok = ok && fsync(fileno(f)) == 0;
#endif
    // fclose stands first so that the file is closed even when an earlier step failed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

void replace_file(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    // Cleared so that an old error code is not reported as the reason for this failure.
    errno = 0;
    bool made = false;
    if (!write_synced(tmp, text, made)) {
        const std::string why = errno ? std::strerror(errno) : "the write failed";
        if (made) std::filesystem::remove(native_path(tmp), ec);  // a full disk leaves no empty temporary file behind
        throw Error("cannot write " + path + " (" + why + ")");
    }
    std::filesystem::rename(native_path(tmp), native_path(path), ec);
    if (ec) {
        // A second error code keeps the rename's own message in ec for the exception.
        std::error_code ignored;
        std::filesystem::remove(native_path(tmp), ignored);
        throw Error("cannot replace " + path + " (" + ec.message() + ")");
    }
    files_changed();
}

void write_number_line(const std::string& game_file, int value) {
    replace_file(resolve(game_file), std::to_string(value) + "\r\n");
}

}  // namespace plat
