/*
 * Turns a BMP into one solid-or-open byte per pixel and gives the bitmaps their resize and clipped
 * copy. Loading runs in one direction: resolve the name, read the whole file, check the header by
 * hand, let SDL decode, reduce each pixel to black or not, then store the result. The header check
 * returns its complaint as text, and load_bytes throws it with the path in front. Resizing and
 * copying work on the flag bytes alone and need no SDL.
 */
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "bitmap.h"
#include "error.h"
#include "listfile.h"

namespace plat {

std::string terrain_header_problem(const std::vector<uint8_t>& d) {
    // 26 bytes reach the end of the size fields in either header form, so the reads before the
    // next length check stay inside the data.
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return "is not a BMP bitmap";
    // Little-endian read, highest byte first: bytes 00 04 at offset 18 give 0x0400, a width of
    // 1024.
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
        // Held in 64 bits, so even the lowest 32-bit height can be negated without overflow.
        if (h < 0) h = -h;  // stored top-down
    }
    if (w != terrain_width || h != terrain_height)
        return "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, not " +
               std::to_string(terrain_width) + " x " + std::to_string(terrain_height);
    // Only a plain map is read: 1, 8 or 24 bits a pixel, not packed, its
    // palette and pixels inside the file where the header says.
    if (info != 12 && info != 40 && info != 52 && info != 56 && info != 108 && info != 124)
        return "has a header of " + std::to_string(info) + " bytes, which no plain BMP has";
    const size_t header_end = 14 + size_t(info);
    // Must precede the reads below: the palette count alone lies at offsets 46 to 49, past the 26
    // bytes known so far.
    if (d.size() < header_end) return "is cut short";
    const uint32_t planes = info == 12 ? le(22, 2) : le(26, 2);
    const uint32_t bits = info == 12 ? le(24, 2) : le(28, 2);
    if (planes != 1 || (bits != 1 && bits != 8 && bits != 24))
        return "has " + std::to_string(bits) + " bits a pixel; a terrain map has 1, 8 or 24";
    uint32_t colours = 0;
    if (info != 12) {
        const uint32_t compression = le(30, 4);
        if (compression != 0) return "is packed (compression " + std::to_string(compression) + "); a terrain map is plain";
        colours = le(46, 4);
    }
    const uint32_t most = bits <= 8 ? 1u << bits : 0;
    if (colours > most)
        return "claims " + std::to_string(colours) + " palette colours for " + std::to_string(bits) + " bits a pixel";
    // A count of 0 means a full palette, 2 or 256 entries; 24-bit maps keep 0.
    if (bits <= 8 && colours == 0) colours = most;
    const uint64_t palette_end = header_end + uint64_t(colours) * (info == 12 ? 3 : 4);
    const uint64_t offset = le(10, 4);
    // Rows are padded to 4 bytes: 1024 pixels take 128 bytes at 1 bit, 1024 at 8 bits and 3072 at
    // 24 bits.
    const uint64_t row = (uint64_t(w) * bits + 31) / 32 * 4;
    if (offset < palette_end || offset + row * uint64_t(h) > d.size())
        return offset < palette_end ? "has its pixels at offset " + std::to_string(offset) + ", inside its header"
                                    : "is cut short";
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
    // SDL reads straight from data without copying it; the 1 below makes SDL_LoadBMP_RW close rw
    // even when it fails.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
    SDL_Surface* s = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!s) throw Error("cannot load the bitmap " + path + " (" + SDL_GetError() + ")");
    // Filled apart from the members, which change only after the last throw below, so a failed
    // load keeps the old map.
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
        // Other formats become 32-bit pixels first; the mask below drops the unused top byte.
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
