// Pixels of the data tool: SVG rasterising through librsvg, PNG encoding and
// decoding, and the 24-bit BMP writer of the terrain maps.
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
// Any PNG, converted to 8-bit RGBA. `source` names it in error messages.
Image decode_png(const uint8_t* data, size_t size, const std::string& source);

// Uncompressed 24-bit bottom-up BMP of an image whose pixels are taken as
// opaque (alpha ignored).
std::vector<uint8_t> encode_bmp24(const Image& img);
// Reads an uncompressed 24-bit BMP back (alpha 255).
Image decode_bmp24(const std::string& data, const std::string& source);

}  // namespace datatool
