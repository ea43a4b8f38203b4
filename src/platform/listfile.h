// Reading the data tool's list files (pictures and waves) from disk; their
// bytes are read by formats/listfile.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/listfile.h"

namespace plat {

// Reads a whole list file from disk. Throws plat::Error naming the file; a
// list without items is refused too.
std::vector<ListItem> read_list_file(const std::string& path, const char magic[8], bool has_key);
// A whole regular file. Throws plat::Error naming it when it is missing, not
// a file (a folder) or cannot be read.
std::vector<uint8_t> read_whole_file(const std::string& path);

}  // namespace plat
