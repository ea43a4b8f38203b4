#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "bitmap.h"
#include "error.h"
#include "listfile.h"

namespace plat {

void Bitmap::load(const std::string& game_file) {
    const std::string path = resolve(game_file);
    load_bytes(read_whole_file(path), path);
}

void Bitmap::load_bytes(const std::vector<uint8_t>& data, const std::string& path) {
    // The header is checked before SDL sees the file, so a damaged one cannot
    // make it reserve more than a terrain map.
    const std::string problem = terrain_header_problem(data);
    if (!problem.empty()) throw Error("the terrain map " + path + " " + problem);
    // The game's own maps (1 bit a pixel) are read here directly: SDL reads
    // such a map a byte at a time, a few milliseconds a map (one a section
    // switch mid-level, one at a level's start).
    std::vector<uint8_t> one_bit;
    std::string bad;
    if (terrain_solid_1bit(data, one_bit, bad)) {
        if (!bad.empty()) throw Error("cannot load the bitmap " + path + " (" + bad + ")");
        w_ = terrain_width;
        h_ = terrain_height;
        solid_ = std::move(one_bit);
        return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
    SDL_Surface* s = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!s) throw Error("cannot load the bitmap " + path + " (" + SDL_GetError() + ")");
    std::vector<uint8_t> solid(size_t(s->w) * size_t(s->h));
    const SDL_Palette* pal = s->format->palette;
    if (s->format->BitsPerPixel == 8 && pal) {
        // Palette maps (the data tool writes 1 bit a pixel, which SDL hands
        // over as 8): solid by palette entry.
        uint8_t black[256] = {};
        for (int i = 0; i < pal->ncolors && i < 256; ++i)
            black[i] = pal->colors[i].r == 0 && pal->colors[i].g == 0 && pal->colors[i].b == 0;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
            uint8_t* out = solid.data() + size_t(y) * size_t(s->w);
            for (int x = 0; x < s->w; ++x) out[x] = black[row[x]];
        }
        SDL_UnlockSurface(s);
    } else {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
        if (!c) {
            SDL_FreeSurface(s);
            throw Error("cannot convert the bitmap " + path);
        }
        SDL_LockSurface(c);
        for (int y = 0; y < c->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(c->pixels) +
                                                                    size_t(y) * size_t(c->pitch));
            uint8_t* out = solid.data() + size_t(y) * size_t(c->w);
            for (int x = 0; x < c->w; ++x) out[x] = (row[x] & 0xFFFFFF) == 0;
        }
        SDL_UnlockSurface(c);
        SDL_FreeSurface(c);
    }
    w_ = s->w;
    h_ = s->h;
    solid_ = std::move(solid);
    SDL_FreeSurface(s);
}

// px needs w * h values, row by row, because solid() computes its index from w and h.
void Bitmap::assign(int w, int h, const std::vector<uint32_t>& px) {
    w_ = w;
    h_ = h;
    solid_.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) solid_[i] = (px[i] & 0xFFFFFF) == 0;
}

void Bitmap::set_size(int w, int h) {
    if (w == w_ && h == h_) return;
    w = std::max(w, 0);
    h = std::max(h, 0);
    std::vector<uint8_t> n(size_t(w) * size_t(h), 0);
    // Copied row by row because a new width moves the start of each row after the first.
    for (int y = 0; y < std::min(h, h_); ++y)
        std::memcpy(n.data() + size_t(y) * size_t(w), solid_.data() + size_t(y) * size_t(w_),
                    size_t(std::min(w, w_)));
    w_ = w;
    h_ = h;
    solid_ = std::move(n);
}

void Bitmap::copy_from(const Bitmap& src, int x, int y) {
    // Columns of the overlap. With both bitmaps 1024 wide and x = -100, x0 is 0 and x1 is 924, and
    // reading starts at source column 100. An empty overlap must return here, or the byte count
    // below would be negative.
    const int x0 = std::max(0, x), x1 = std::min(w_, x + src.w_);
    if (x0 >= x1) return;
    for (int sy = 0; sy < src.h_; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= h_) continue;
        std::memcpy(solid_.data() + size_t(dy) * size_t(w_) + size_t(x0),
                    src.solid_.data() + size_t(sy) * size_t(src.w_) + size_t(x0 - x), size_t(x1 - x0));
    }
}

}  // namespace plat
