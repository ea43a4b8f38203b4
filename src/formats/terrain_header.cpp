#include "terrain_header.h"

namespace plat {

std::string terrain_header_problem(const std::vector<uint8_t>& d) {
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return "is not a BMP bitmap";
    auto le = [&](size_t o, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[o + i];
        return v;
    };
    const uint32_t info = le(14, 4);
    int64_t w, h;
    if (info == 12) {  // the old core header: 16-bit sizes
        w = le(18, 2);
        h = le(20, 2);
    } else {
        w = int32_t(le(18, 4));
        h = int32_t(le(22, 4));
        if (h < 0) h = -h;  // stored top-down
    }
    if (w != terrain_width || h != terrain_height)
        return "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, not " +
               std::to_string(terrain_width) + " x " + std::to_string(terrain_height);
    // Only a plain map is read: 1, 8 or 24 bits a pixel, not packed, its
    // palette and pixels inside the file where the header says.
    if (info != 12 && info != 40 && info != 52 && info != 56 && info != 108 && info != 124)
        return "has a header of " + std::to_string(info) + " bytes, which no plain BMP has";
    const size_t header_end = 14 + size_t(info);
    if (d.size() < header_end) return "is cut short";
    const uint32_t planes = info == 12 ? le(22, 2) : le(26, 2);
    const uint32_t bits = info == 12 ? le(24, 2) : le(28, 2);
    if (planes != 1 || (bits != 1 && bits != 8 && bits != 24))
        return "has " + std::to_string(bits) + " bits a pixel; a terrain map has 1, 8 or 24";
    uint32_t colours = 0;
    if (info != 12) {
        const uint32_t compression = le(30, 4);
        if (compression != 0) return "is packed (compression " + std::to_string(compression) + "); a terrain map is plain";
        colours = le(46, 4);
    }
    const uint32_t most = bits <= 8 ? 1u << bits : 0;
    if (colours > most)
        return "claims " + std::to_string(colours) + " palette colours for " + std::to_string(bits) + " bits a pixel";
    if (bits <= 8 && colours == 0) colours = most;
    const uint64_t palette_end = header_end + uint64_t(colours) * (info == 12 ? 3 : 4);
    const uint64_t offset = le(10, 4);
    const uint64_t row = (uint64_t(w) * bits + 31) / 32 * 4;
    if (offset < palette_end || offset + row * uint64_t(h) > d.size())
        return offset < palette_end ? "has its pixels at offset " + std::to_string(offset) + ", inside its header"
                                    : "is cut short";
    return "";
}

bool terrain_solid_1bit(const std::vector<uint8_t>& d, std::vector<uint8_t>& solid, std::string& problem) {
    auto le = [&](size_t o, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[o + i];
        return v;
    };
    const uint32_t info = le(14, 4);
    const uint32_t bits = info == 12 ? le(24, 2) : le(28, 2);
    if (bits != 1) return false;
    problem.clear();
    const bool top_down = info != 12 && int32_t(le(22, 4)) < 0;
    uint32_t colours = info == 12 ? 0 : le(46, 4);
    if (colours == 0) colours = 2;
    // The palette's entries are blue, green, red (and a fourth byte after
    // the old core header's three).
    const size_t entry = info == 12 ? 3 : 4, palette = 14 + size_t(info);
    uint8_t black[2] = {0, 0};
    for (uint32_t i = 0; i < colours; ++i) {
        const size_t o = palette + i * entry;
        black[i] = d[o] == 0 && d[o + 1] == 0 && d[o + 2] == 0;
    }
    const size_t offset = le(10, 4), row = terrain_width / 8;  // 128 bytes a row, no padding
    solid.assign(size_t(terrain_width) * terrain_height, 0);
    uint8_t any_set = 0;
    for (int y = 0; y < terrain_height; ++y) {
        const uint8_t* in = d.data() + offset + size_t(top_down ? y : terrain_height - 1 - y) * row;
        uint8_t* out = solid.data() + size_t(y) * terrain_width;
        for (size_t b = 0; b < row; ++b) {
            const uint8_t byte = in[b];
            any_set |= byte;
            for (int k = 0; k < 8; ++k) out[b * 8 + size_t(k)] = black[(byte >> (7 - k)) & 1];
        }
    }
    // A one-colour palette has no colour 1.
    if (colours < 2 && any_set) {
        solid.clear();
        problem = "A BMP image contains a pixel with a color out of the palette";
    }
    return true;
}

}  // namespace plat
