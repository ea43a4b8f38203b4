// Software drawing on the back surface: plain and turned picture draws,
// rectangles and fills. Deterministic, and the same with or without a window.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "display.h"
#include "error.h"
#include "journal.h"
#include "motion.h"
#include "pictures.h"

namespace plat {

namespace {
// From this size up (1 MiB), Linux blocks come straight from mmap. Allocation and release both
// decide by the size alone, so they must compare with the same limit.
constexpr size_t mapped_from = size_t(1) << 20;
}

void* pixel_memory(size_t bytes) {
#ifdef __linux__
    if (bytes >= mapped_from) {
        // MAP_POPULATE has the pages brought in here rather than one by one at the first drawing.
        // Mapped memory starts zeroed, but the operator new path below gives no such promise.
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
#endif
    return ::operator new(bytes);
}

// `bytes` must be the size the block was requested with: it alone tells whether the block goes to
// munmap or to operator delete.
void free_pixel_memory(void* p, [[maybe_unused]] size_t bytes) noexcept {
#ifdef __linux__
    if (bytes >= mapped_from) {
        munmap(p, bytes);
        return;
    }
#endif
    ::operator delete(p);
}

Surface& back_surface() {
    static Surface s;
    return s;
}

namespace {

inline uint32_t blend(uint32_t dst, uint32_t src) {
    // src is premultiplied ARGB, dst XRGB (its top byte is ignored).
    uint32_t a = src >> 24;
    if (a == 255) return src;
    uint32_t ia = 255 - a;
    // Red and blue are multiplied together, 16 bits apart, so neither spills into the other; 0x80
    // in each rounds. With a destination channel of 200 and ia 127: (25400 + 128) >> 8 = 99. As a
    // premultiplied source channel is at most its alpha, the sum below stays within 255.
    uint32_t rb = ((dst & 0xFF00FF) * ia + 0x800080) >> 8 & 0xFF00FF;
    uint32_t g = ((dst & 0x00FF00) * ia + 0x008000) >> 8 & 0x00FF00;
    return (src + rb + g) & 0xFFFFFF;
}

// Scales all four channels alike, so the pixel stays premultiplied as blend needs. Full alpha
// returns early because the shift would turn 255 into 254 and lose the opaque case.
inline uint32_t scale_alpha(uint32_t src, int alpha) {
    if (alpha >= 255) return src;
    uint32_t ag = ((src >> 8) & 0xFF00FF) * uint32_t(alpha) + 0x800080;
    uint32_t rb = (src & 0xFF00FF) * uint32_t(alpha) + 0x800080;
    return ((ag >> 8) & 0xFF00FF) << 8 | ((rb >> 8) & 0xFF00FF);
}

}  // namespace

std::unique_ptr<Picture> make_picture(std::string name, int w, int h, const uint8_t* rgba,
                                      bool transparent, uint32_t key) {
    auto p = std::make_unique<Picture>();
    p->name = std::move(name);
    p->w = w;
    p->h = h;
    p->transparent = transparent;
    p->key = key;
    p->argb.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < p->argb.size(); ++i) {
        const uint8_t* s = rgba + i * 4;
        p->argb[i] = stored_pixel(s[0], s[1], s[2], s[3], transparent, key);
    }
    // Must follow the filling of argb, since the runs are read from its alpha bytes.
    find_runs(*p);
    return p;
}

// Splits each row into stretches blit can copy or blend whole; clear pixels get no run. Row y owns
// runs row_runs[y] up to row_runs[y + 1]. Alphas 0, 255, 255, 128, 0 give {1, 2, solid} and {3, 1,
// not solid}. Run it again whenever the pixels change.
void find_runs(Picture& p) {
    p.runs.clear();
    p.row_runs.assign(size_t(p.h) + 1, 0);
    if (!p.transparent) {
        // Drawn whole: one opaque run a row.
        p.runs.assign(size_t(p.h), Picture::Run{0, p.w, true});
        for (int y = 0; y <= p.h; ++y) p.row_runs[size_t(y)] = uint32_t(y);
        return;
    }
    for (int y = 0; y < p.h; ++y) {
        p.row_runs[size_t(y)] = uint32_t(p.runs.size());
        const uint32_t* row = p.argb.data() + size_t(y) * size_t(p.w);
        int x = 0;
        while (x < p.w) {
            const uint32_t a = row[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            const bool solid = a == 255;
            int end = x + 1;
            while (end < p.w) {
                const uint32_t b = row[end] >> 24;
                if (b == 0 || (b == 255) != solid) break;
                ++end;
            }
            p.runs.push_back({x, end - x, solid});
            x = end;
        }
    }
    // The closing entry gives the last row its end.
    p.row_runs[size_t(p.h)] = uint32_t(p.runs.size());
}

void blit(const Picture& p, int x, int y, Surface& s) {
    int y0 = std::max(0, y), y1 = std::min(screen_h, y + p.h);
    for (int dy = y0; dy < y1; ++dy) {
        int sy = dy - y;
        uint32_t* drow = s.row(dy);
        const uint32_t* srow = p.argb.data() + size_t(sy) * size_t(p.w);
        const Picture::Run* run = p.runs.data() + p.row_runs[size_t(sy)];
        const Picture::Run* last = p.runs.data() + p.row_runs[size_t(sy) + 1];
        for (; run != last; ++run) {
            int a = std::max(x + run->x, 0), b = std::min(x + run->x + run->len, screen_w);
            if (a >= b) continue;
            if (run->solid) {
                // The top byte of a surface pixel is never read.
                std::memcpy(drow + a, srow + (a - x), size_t(b - a) * sizeof(uint32_t));
            } else {
                for (int dx = a; dx < b; ++dx) drow[dx] = blend(drow[dx], srow[dx - x]);
            }
        }
    }
}

void blit_turned(const Picture& p, int x, int y, int w, int h, double rx, double ry, int angle,
                 int alpha, Surface& s) {
    if (w == 0 || h == 0 || alpha <= 0 || p.w == 0 || p.h == 0) return;
    const double turn = angle * (2.0 * std::numbers::pi / 256.0);
    const double c = std::cos(turn), sn = std::sin(turn);
    // Corners of the scaled picture relative to the reference point.
    double lx[4] = {-rx * w, (1 - rx) * w, -rx * w, (1 - rx) * w};
    double ly[4] = {-ry * h, -ry * h, (1 - ry) * h, (1 - ry) * h};
    double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
    for (int i = 0; i < 4; ++i) {
        double X = x + lx[i] * c - ly[i] * sn, Y = y + lx[i] * sn + ly[i] * c;
        minx = std::min(minx, X);
        maxx = std::max(maxx, X);
        miny = std::min(miny, Y);
        maxy = std::max(maxy, Y);
    }
    int x0 = std::max(0, int(std::floor(minx))), x1 = std::min(screen_w, int(std::ceil(maxx)));
    int y0 = std::max(0, int(std::floor(miny))), y1 = std::min(screen_h, int(std::ceil(maxy)));
    const double inv_w = 1.0 / w, inv_h = 1.0 / h;
    for (int py = y0; py < y1; ++py) {
        uint32_t* drow = s.row(py);
        double oy = py + 0.5 - y;
        for (int px = x0; px < x1; ++px) {
            double ox = px + 0.5 - x;
            // Turn back, then scale back into the picture.
            double lxp = ox * c + oy * sn, lyp = -ox * sn + oy * c;
            double u = lxp * inv_w + rx, v = lyp * inv_h + ry;
            if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
            int sx = std::min(p.w - 1, int(u * p.w)), sy = std::min(p.h - 1, int(v * p.h));
            uint32_t src = p.argb[size_t(sy) * p.w + sx];
            if ((src >> 24) == 0) continue;
            drow[px] = blend(drow[px], scale_alpha(src, alpha));
        }
    }
}

void display_fill(uint32_t color) {
    if (draw_notes().on) {
        Draw d;
        d.kind = Draw::Fill;
        d.color = color;
        draw_notes().list.push_back(d);
    }
    auto& px = back_surface().px;
    // Black (the loading card's, 300 ticks a level) as one memset, which a
    // page does as one memory.fill rather than a store a pixel.
    if ((color & 0xFFFFFF) == 0) std::memset(px.data(), 0, px.size() * sizeof(uint32_t));
    else std::fill(px.begin(), px.end(), color & 0xFFFFFF);
}

void draw_rectangle(Surface& s, int x1, int y1, int x2, int y2, bool solid, uint32_t color) {
    for (int y = std::max(y1, 0); y < std::min(y2, screen_h); ++y) {
        uint32_t* row = s.row(y);
        for (int x = std::max(x1, 0); x < std::min(x2, screen_w); ++x) {
            bool edge = x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1;
            if (edge) row[x] = 0;
            else if (solid) row[x] = color & 0xFFFFFF;
        }
    }
}

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    if (journal().enabled)
        journal().add("[\"rect\"," + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) +
                      "," + std::to_string(y2) + "]");
    const bool solid = brush_style == Brush::Solid;
    if (draw_notes().on) {
        Draw d;
        d.kind = Draw::Rect;
        d.x = x1, d.y = y1, d.x2 = x2, d.y2 = y2;
        d.solid = solid;
        d.color = solid ? brush_color & 0xFFFFFF : 0;
        draw_notes().list.push_back(d);
    }
    draw_rectangle(back_surface(), x1, y1, x2, y2, solid, brush_color);
}

Canvas& canvas() {
    static Canvas c;
    return c;
}

}  // namespace plat
