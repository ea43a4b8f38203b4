// Reading the data tool's list files (pictures and waves); see docs/formats.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct ListItem {
    std::string name;
    bool flag = false;  // transparent (pictures) or looped (waves)
    uint32_t key = 0;   // pictures only
    std::vector<uint8_t> data;
};

// Reads a whole list file from disk. Throws plat::Error naming the file; a
// list without items is refused too.
std::vector<ListItem> read_list_file(const std::string& path, const char magic[8], bool has_key);
// The same from bytes already read; `path` names them in messages.
std::vector<ListItem> parse_list_file(const std::vector<uint8_t>& data, const std::string& path,
                                      const char magic[8], bool has_key);
// A whole regular file. Throws plat::Error naming it when it is missing, not
// a file (a folder) or cannot be read.
std::vector<uint8_t> read_whole_file(const std::string& path);

}  // namespace plat
