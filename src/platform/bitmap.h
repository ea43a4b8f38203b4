// Bitmaps for the terrain: load a BMP, size, opaque copy, one-pixel read.
// Only whether a pixel is pure black (solid) matters to the game, so that is
// all a bitmap keeps: one byte a pixel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/terrain_header.h"

namespace plat {

class Bitmap {
public:
    // Loads a terrain map, a BMP file of 1024 x 768 (game name, e.g.
    // "levely\poz1.bmp"). Throws plat::Error naming the file.
    void load(const std::string& game_file);
    // The same from the file's bytes; `path` names them in messages.
    void load_bytes(const std::vector<uint8_t>& data, const std::string& path);
    int width() const { return w_; }
    int height() const { return h_; }
    // Resizing keeps the pixels that still fit; new pixels are open (white).
    void set_size(int w, int h);
    // Copies src whole onto this bitmap with its top-left at (x, y), clipped.
    void copy_from(const Bitmap& src, int x, int y);
    // Pure black. A point outside the bitmap is never solid.
    bool solid(int x, int y) const {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return false;
        return solid_[size_t(y) * size_t(w_) + size_t(x)] != 0;
    }
    // For tests and tools: build from 0xRRGGBB pixels.
    void assign(int w, int h, const std::vector<uint32_t>& px);

private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> solid_;  // 1 where the pixel is pure black
};

}  // namespace plat
