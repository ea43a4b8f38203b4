// A terrain map's BMP header, checked before the bitmap is decoded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Every terrain map is one screen.
constexpr int terrain_width = 1024, terrain_height = 768;
// What is wrong with a terrain bitmap's header ("" when nothing): not a
// BMP, another size than a terrain map's, not a plain 1-, 8- or 24-bit map,
// or its palette and pixels not inside the file.
std::string terrain_header_problem(const std::vector<uint8_t>& bmp);

// A terrain map of 1 bit a pixel whose header passed the check above, read
// straight from its bytes: `solid` gets one byte a pixel, row by row from
// the top, 1 where the pixel's palette colour is pure black. False, with
// nothing read, for a map of 8 or 24 bits (SDL reads those); true with
// `problem` set when a pixel names a colour past the palette's end, which
// SDL's reader refuses in the same words.
bool terrain_solid_1bit(const std::vector<uint8_t>& bmp, std::vector<uint8_t>& solid, std::string& problem);

}  // namespace plat
