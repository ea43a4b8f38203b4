#include "listfile.h"

#include <cstring>

#include "error.h"
#include "text_format.h"

namespace plat {

std::vector<ListItem> parse_list_file(const std::vector<uint8_t>& d, const std::string& path,
                                      const char magic[8], bool has_key) {
    size_t pos = 0;
    auto need = [&](size_t n) {
        if (d.size() - pos < n) throw Error(path + " is damaged (it ends too early)");
    };
    auto u32 = [&] {
        need(4);
        uint32_t v = d[pos] | d[pos + 1] << 8 | d[pos + 2] << 16 | uint32_t(d[pos + 3]) << 24;
        pos += 4;
        return v;
    };
    auto u16 = [&] {
        need(2);
        uint32_t v = d[pos] | d[pos + 1] << 8;
        pos += 2;
        return v;
    };
    auto u8 = [&] {
        need(1);
        return d[pos++];
    };
    need(8);
    if (std::memcmp(d.data(), magic, 8) != 0) throw Error(path + " is not a list file of this kind");
    pos = 8;
    uint32_t count = u32();
    // Every item takes at least 7 bytes, so a count the rest cannot hold is
    // refused before anything is reserved for it.
    if (count > (d.size() - pos) / 7) throw Error(path + " is damaged (it ends too early)");
    std::vector<ListItem> items;
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        ListItem it;
        uint32_t n = u16();
        need(n);
        it.name.assign(reinterpret_cast<const char*>(d.data() + pos), n);
        pos += n;
        // A name reaches messages (and a terminal): UTF-8 text without control
        // characters, or the list is damaged; the bad name itself is not said.
        if (n == 0 || !utf8_text_problem(it.name).empty())
            throw Error(path + " is damaged (item " + std::to_string(i + 1) + " has no name of plain text)");
        it.flag = u8() != 0;
        if (has_key) {
            uint32_t r = u8(), g = u8(), b = u8();
            it.key = r << 16 | g << 8 | b;
        }
        uint32_t len = u32();
        need(len);
        it.data.assign(d.begin() + pos, d.begin() + pos + len);
        pos += len;
        items.push_back(std::move(it));
    }
    if (items.empty()) throw Error(path + " holds no items");
    return items;
}

}  // namespace plat
