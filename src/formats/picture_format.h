// How a picture list stores a picture, shared by the game and the data tool
// (which writes what the game reads, so both must agree to the bit). The
// pixels are stored ready to draw: premultiplied, key colour already cleared,
// in the order the drawing code uses them. Only a decompression stands
// between the file and the screen. See docs/formats.md.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

namespace plat {

static_assert(std::endian::native == std::endian::little,
              "picture pixels are stored little-endian and read in place");

// The list file's first eight bytes.
inline constexpr char picture_list_magic[8] = {'V', 'Y', 'S', 'P', 'I', 'C', '3', '\0'};

// An item's data: u32 width, u32 height, u8 codec, u32 CRC-32 of the
// unpacked pixels, then the packed pixels: width * height pixels of 4 bytes,
// rows top to bottom, in one of two ways. The data tool keeps whichever is
// smaller for each picture.
constexpr unsigned picture_header_size = 13;
enum class PictureCodec : uint8_t {
    // One zstd frame with its content size and its own checksum.
    zstd = 0,
    // A lossless WebP bitstream whose "ARGB" is the stored pixel itself
    // (packed exact, so colours under zero alpha are kept).
    webp = 1,
};

// CRC-32 (the zlib and PNG one) of `n` bytes, continuing from `crc` (0 to
// start). A WebP bitstream has no checksum of its own: the game checks the
// pixels it unpacked against this one.
inline uint32_t picture_crc32(const void* data, size_t n, uint32_t crc = 0) {
    // Slicing by eight: the game checks a whole backdrop when it first draws it.
    struct Tables {
        uint32_t t[8][256];
        Tables() {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[0][i] = c;
            }
            for (uint32_t i = 0; i < 256; ++i)
                for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 255];
        }
    };
    static const Tables tables;
    const auto& t = tables.t;
    const auto* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (; n >= 8; n -= 8, p += 8) {
        const uint32_t a = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        const uint32_t b = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        crc = t[7][a & 255] ^ t[6][(a >> 8) & 255] ^ t[5][(a >> 16) & 255] ^ t[4][a >> 24] ^ t[3][b & 255] ^
              t[2][(b >> 8) & 255] ^ t[1][(b >> 16) & 255] ^ t[0][b >> 24];
    }
    for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 255] ^ (crc >> 8);
    return ~crc;
}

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
