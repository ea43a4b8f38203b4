// Pixels of the data tool: SVG rasterising through librsvg, PNG encoding and
// decoding, and the BMP writer of the terrain maps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datatool {

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

struct RenderOptions {
    // Size to render at; 0 x 0 takes the SVG's own width and height
    // (one user unit per pixel).
    int width = 0, height = 0;
    bool opaque_black = false;  // composite onto opaque black (alpha 255)
};

// Rasterises SVG text onto a transparent canvas. `source` names the file in
// error messages and resolves relative references (images, CSS imports).
Image render_svg(const std::string& svg, const std::string& source, const RenderOptions& opt);

// 8-bit RGBA PNG; the same image always gives the same bytes.
std::vector<uint8_t> encode_png(const Image& img);

// Uncompressed 1-bit bottom-up BMP with a palette of black (0) and white
// (1): a pixel is black when its colour is pure black (alpha ignored). A
// terrain map takes 98 KB instead of 2.3 MB at 24 bits.
std::vector<uint8_t> encode_bmp1(const Image& img);
// Reads an uncompressed 1-bit (with its palette) or 24-bit BMP (alpha 255).
Image decode_bmp(const std::string& data, const std::string& source);

}  // namespace datatool
