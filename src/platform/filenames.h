// File names as the game keeps them (UTF-8 strings) and as the system opens
// them. Linux takes the bytes as they are; Windows takes a narrow name in the
// ANSI code page, where "Hry-Výsadek-ž" is lost, so there every name goes to
// the system as UTF-16.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

namespace plat {

// The path of a UTF-8 file name, for std::filesystem and the file streams.
std::filesystem::path native_path(const std::string& utf8);
// A path back as UTF-8.
std::string utf8_path(const std::filesystem::path& path);
// std::fopen for a UTF-8 file name.
std::FILE* open_file(const std::string& utf8, const char* mode);

}  // namespace plat
