#include "textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    const std::optional<std::string> text = read_file(resolve(game_file));
    if (!text) return std::nullopt;
    return parse_first_int(*text);
}

std::string read_text_file(const std::string& path) { return read_file(path).value_or(""); }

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
    // A name of this write's own: two copies of the game saving at once
    // each rename a whole file of their own over the old one.
    const std::string tmp = temporary_name(path);
    errno = 0;
    bool made = false;
    if (!write_synced(tmp, text, made)) {
        const std::string why = errno ? std::strerror(errno) : "the write failed";
        if (made) remove_file(tmp);  // a full disk leaves no empty temporary file behind
        throw Error("cannot write " + path + " (" + why + ")");
    }
    const std::string why = rename_file(tmp, path);
    if (!why.empty()) {
        remove_file(tmp);
        throw Error("cannot replace " + path + " (" + why + ")");
    }
    files_changed();
}

void write_number_line(const std::string& game_file, int value) {
    replace_file(resolve(game_file), std::to_string(value) + "\r\n");
}

}  // namespace plat
