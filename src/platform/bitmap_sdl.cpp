#include <SDL.h>

#include <algorithm>

#include "bitmap.h"
#include "error.h"

namespace plat {

void Bitmap::load(const std::string& game_file) {
    const std::string path = resolve(game_file);
    SDL_Surface* s = SDL_LoadBMP(path.c_str());
    if (!s) throw Error("cannot load the bitmap " + path);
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
