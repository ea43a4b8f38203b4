// The data tool's list files (pictures and waves) read from their bytes;
// see docs/formats.md.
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

// The items of a list file's bytes; `path` names them in messages. Throws
// plat::Error naming it when damaged; a list without items is refused too.
std::vector<ListItem> parse_list_file(const std::vector<uint8_t>& data, const std::string& path,
                                      const char magic[8], bool has_key);

}  // namespace plat
