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

}  // namespace plat
