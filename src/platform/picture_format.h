// How a picture list stores a picture, shared by the game and the data tool
// (which writes what the game reads, so both must agree to the bit). The
// pixels are stored ready to draw: premultiplied, key colour already cleared,
// in the order the drawing code uses them. Only a fast decompression stands
// between the file and the screen. See docs/formats.md.
#pragma once
#include <bit>
#include <cstdint>

namespace plat {

static_assert(std::endian::native == std::endian::little,
              "picture pixels are stored little-endian and read in place");

// The list file's first eight bytes.
inline constexpr char picture_list_magic[8] = {'V', 'Y', 'S', 'P', 'I', 'C', '2', '\0'};

// An item's data: u32 width, u32 height, then one zstd frame (with its
// content size and checksum) of width * height pixels of 4 bytes, rows top to
// bottom.
constexpr unsigned picture_header_size = 8;
// The largest picture a list may hold. No picture the game draws is bigger
// than the screen (a backdrop, the title); a list claiming more is damaged,
// and is refused when it loads rather than reserving its claim on first draw.
constexpr uint32_t max_picture_side = 2048;
constexpr uint64_t max_picture_pixels = 1024 * 768;

// One stored pixel, 0xAARRGGBB premultiplied, from a straight RGBA pixel of
// the picture's source. An opaque item is drawn whole, so its alpha is 255; a
// transparent item's key-colour pixels are never drawn, whatever their alpha.
constexpr uint32_t stored_pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a, bool transparent,
                                uint32_t key) {
    if (!transparent) a = 255;
    else if (((r << 16) | (g << 8) | b) == key) a = 0;
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace plat
