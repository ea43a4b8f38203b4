// Terrain maps: levely/X.bmp from assets/terrain/X.svg, thresholded to pure
// black (solid) and white (open); and the <?terrain X?> inclusion that lets a
// backdrop paint exactly the ground of map X.
#pragma once
#include <string>
#include <vector>

#include "files.h"
#include "raster.h"

namespace datatool {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The ground line y of the flat placeholder map of terrain X ("poz1",
// "poz3_2", ...): rows y >= it are solid.
int placeholder_ground_line(const std::string& terrain_name);
// The placeholder map's ground as SVG markup (a rectangle).
std::string placeholder_ground_svg(const std::string& terrain_name);

// The inner markup of the element with id="ground", copied verbatim.
// Throws naming `source` when there is none.
std::string ground_content(const std::string& svg, const std::string& source);

// Replaces every <?terrain NAME?> in `svg` by the ground of
// assets/terrain/NAME.svg wrapped in <g class="terrain">...</g>. The terrain
// sources read are added to `deps`. A missing terrain source is an error when
// `strict`, else the placeholder map's ground is used.
std::string include_terrain(const std::string& svg, const std::string& source, const fs::path& assets,
                            bool strict, Inputs& deps);

// Black where alpha >= 128, white elsewhere; alpha 255 everywhere.
Image threshold_terrain(const Image& coverage);

// "levely/poz3_2.bmp" -> "poz3_2"
std::string terrain_name(const std::string& file);

}  // namespace datatool
