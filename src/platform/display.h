// The display: a 1024 x 768 back surface that keeps its content between
// frames, a canvas for text and rectangles, fill, the can-draw test and flip.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pixel_memory.h"

namespace plat {

constexpr int screen_w = 1024;
constexpr int screen_h = 768;

// Colours are 0xRRGGBB.
constexpr uint32_t rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

// The back surface: 0x00RRGGBB pixels, row by row.
struct Surface {
    Pixels px = Pixels(screen_w * screen_h, 0);
    uint32_t* row(int y) { return px.data() + y * screen_w; }
};
Surface& back_surface();

// The drawing canvas of the back surface. It keeps its brush and font from
// one use to the next, as the game expects.
class Canvas {
public:
    enum class Brush { Clear, Solid };
    Brush brush_style = Brush::Clear;
    uint32_t brush_color = 0xFFFFFF;
    std::string font_name = "Arial Black";
    int font_size = 25;  // points at 96 dpi
    uint32_t font_color = 0xFF0000;

    // Text with its top-left at (x, y); UTF-8.
    void text_out(int x, int y, const std::string& utf8);
    // How wide text_out would draw the text in the font and size set now.
    int text_width(const std::string& utf8);
    // Filled with the brush when solid, outlined by a one-pixel black pen;
    // covers x1..x2-1, y1..y2-1 (corners in any order).
    void rectangle(int x1, int y1, int x2, int y2);
    // Releases the canvas after use (nothing to do; kept for the game's order).
    void release() {}
};
Canvas& canvas();

// Readies the text the game draws ahead of its first use, one font and size
// at a time until the time given (plat::milliseconds()): opens the font and
// renders a few of its letters, which are thrown away, so the menu's first
// caption and the first frames of play do not open a font (and, in a page,
// compile the text's code, which the browser compiles at its first call).
// Nothing drawn changes. True when some remain. A page calls it in the time
// its frames leave, after the pictures (unpack_waiting_pictures).
bool ready_text_ahead(uint64_t until_ms);

void display_fill(uint32_t color);
bool display_can_draw();
void display_flip();

// Number of flips so far (the headless runner uses it for screenshots).
uint64_t flip_count();
// Saves the back surface as it was at the last flip as a PNG file.
void save_screenshot(const std::string& path);
// Keeps a copy of each flipped frame (for screenshots of a given tick).
void set_capture(bool on);

}  // namespace plat
