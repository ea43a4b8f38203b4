#include <SDL.h>

#include <algorithm>

#include "bitmap.h"
#include "error.h"
#include "listfile.h"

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
    return "";
}

void Bitmap::load(const std::string& game_file) {
    const std::string path = resolve(game_file);
    load_bytes(read_whole_file(path), path);
}

void Bitmap::load_bytes(const std::vector<uint8_t>& data, const std::string& path) {
    // The header is checked before SDL sees the file, so a damaged one cannot
    // make it reserve more than a terrain map.
    const std::string problem = terrain_header_problem(data);
    if (!problem.empty()) throw Error("the terrain map " + path + " " + problem);
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
    SDL_Surface* s = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!s) throw Error("cannot load the bitmap " + path + " (" + SDL_GetError() + ")");
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(s);
    if (!c) throw Error("cannot convert the bitmap " + path);
    std::vector<uint32_t> px(size_t(c->w) * c->h);
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(c->pixels) +
                                                                size_t(y) * c->pitch);
        for (int x = 0; x < c->w; ++x) px[size_t(y) * c->w + x] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(c);
    assign(c->w, c->h, std::move(px));
    SDL_FreeSurface(c);
}

void Bitmap::assign(int w, int h, std::vector<uint32_t> px) {
    w_ = w;
    h_ = h;
    px_ = std::move(px);
}

void Bitmap::set_size(int w, int h) {
    if (w == w_ && h == h_) return;
    std::vector<uint32_t> n(size_t(std::max(w, 0)) * std::max(h, 0), 0xFFFFFF);
    for (int y = 0; y < std::min(h, h_); ++y)
        for (int x = 0; x < std::min(w, w_); ++x) n[size_t(y) * w + x] = px_[size_t(y) * w_ + x];
    assign(std::max(w, 0), std::max(h, 0), std::move(n));
}

void Bitmap::copy_from(const Bitmap& src, int x, int y) {
    for (int sy = 0; sy < src.h_; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= h_) continue;
        for (int sx = 0; sx < src.w_; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= w_) continue;
            px_[size_t(dy) * w_ + dx] = src.px_[size_t(sy) * src.w_ + sx];
        }
    }
}

}  // namespace plat
