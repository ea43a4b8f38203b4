// The player's settings file on disk: read, written, and where the user's
// lives. The settings and the file's text are formats/settings.h's.
#pragma once
#include <string>
#include <vector>

#include "formats/settings.h"

namespace plat {

// Reads the file at `path`: defaults when it is missing; defaults and one
// warning when it cannot be read (a folder in its place, no permission).
// Never throws.
Settings read_settings_file(const std::string& path, std::vector<std::string>& warnings);
// Writes the file crash-safe (textfile.h's replace_file), making its folder
// when missing. Throws plat::Error naming the file.
void write_settings_file(const std::string& path, const Settings& s);

// The user's settings file: $XDG_CONFIG_HOME/vysadek/settings.ini (a
// relative XDG_CONFIG_HOME is ignored), else ~/.config/vysadek/settings.ini;
// SDL's preference folder on Windows, macOS and the web. "" without a home.
std::string user_settings_file();

}  // namespace plat
