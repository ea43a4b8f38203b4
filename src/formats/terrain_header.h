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

}  // namespace plat
