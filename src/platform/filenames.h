// Files by name: the only way the game touches a file. Names are kept as
// UTF-8 strings; Linux takes the bytes as they are, Windows takes a narrow
// name in the ANSI code page, where "C:\Users\Jiří" or "Hry-Výsadek-ž" is
// lost, so there every name goes to the system as UTF-16. Code outside these
// functions never hands a std::string to std::filesystem, a file stream or
// fopen.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The path of a UTF-8 file name, for std::filesystem and the file streams.
std::filesystem::path native_path(const std::string& utf8);
// A path back as UTF-8.
std::string utf8_path(const std::filesystem::path& path);

// What a name stands for. A name whose status cannot be had (a folder on the
// way that may not be looked into) counts as missing.
enum class FileKind { Missing, File, Folder, Other };
FileKind file_kind(const std::string& utf8);
// A regular file's size in bytes; nothing when it cannot be had.
std::optional<std::uintmax_t> file_size(const std::string& utf8);

// std::fopen for a UTF-8 file name.
std::FILE* open_file(const std::string& utf8, const char* mode);
// Opens a stream for writing, emptying the file (--trace, --record); false
// when it cannot be opened.
bool open_for_write(std::ofstream& f, const std::string& utf8);
// The whole file's bytes; nothing when it cannot be opened or read, and then
// `why` (when given) says why in a few words.
std::optional<std::string> read_file(const std::string& utf8, std::string* why = nullptr);

// Makes the folder and every missing one above it; true when it is a folder
// afterwards.
bool make_folders(const std::string& utf8);
// Renames `from` over `to` (replacing it); "" when done, else why not.
std::string rename_file(const std::string& from, const std::string& to);
// Removes a file (or an empty folder); false when nothing was removed.
bool remove_file(const std::string& utf8);
// Copies a file to a name that is not taken; false when nothing was copied.
bool copy_file_to_new(const std::string& from, const std::string& to);
// The names (UTF-8, without the folder) of what a folder holds, sorted; none
// when it is missing or cannot be read.
std::vector<std::string> folder_entries(const std::string& utf8);

// The folder part of a name ("" when it has none) and the last part.
std::string parent_folder(const std::string& utf8);
std::string last_part(const std::string& utf8);

// A name for a temporary file beside `path` that no other write uses: the
// process's id and a count of this process's temporaries, so two copies of
// the game writing the same file at once never write into one temporary
// ("settings.ini.4711-3.tmp").
std::string temporary_name(const std::string& path);

}  // namespace plat
