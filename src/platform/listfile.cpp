#include "listfile.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "error.h"

namespace plat {

std::vector<uint8_t> read_whole_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw Error("cannot open " + path);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw Error("cannot read " + path);
    return d;
}

std::vector<ListItem> read_list_file(const std::string& path, const char magic[8], bool has_key) {
    std::vector<uint8_t> d = read_whole_file(path);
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
    std::vector<ListItem> items;
    for (uint32_t i = 0; i < count; ++i) {
        ListItem it;
        uint32_t n = u16();
        need(n);
        it.name.assign(reinterpret_cast<const char*>(d.data() + pos), n);
        pos += n;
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
    return items;
}

}  // namespace plat
