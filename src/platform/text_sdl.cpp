// The game's text: the two fonts and the text drawn on the canvas, each
// text rendered once and kept while it is drawn again.
#include <SDL.h>
#include <SDL_ttf.h>

#include <iterator>
#include <map>
#include <tuple>
#include <utility>

#include "display.h"
#include "error.h"
#include "filenames.h"
#include "journal.h"
#include "motion.h"
#include "pictures.h"
#include "system.h"
#include "window_sdl.h"

namespace plat {

namespace {
std::map<int, TTF_Font*> g_fonts;  // key: font number * 1000 + size
using TextKey = std::tuple<int, int, uint32_t, std::string>;
std::map<TextKey, std::shared_ptr<Picture>> g_text_cache;  // shared with smooth motion's notes

const char* font_file(const std::string& name) {
    // "Arial Black" for captions and the status line, "ms sans serif" for the
    // loading text; free fonts stand in for both.
    return name == "Arial Black" ? "data/fonts/Roboto-Black.ttf" : "data/fonts/DejaVuSans.ttf";
}

TTF_Font* font(const std::string& name, int size) {
    int num = name == "Arial Black" ? 0 : 1;
    int key = num * 1000 + size;
    auto it = g_fonts.find(key);
    if (it != g_fonts.end()) return it->second;
    std::string path = resolve(font_file(name));
    TTF_Font* f = TTF_OpenFontDPI(path.c_str(), size, 96, 96);
    if (!f) throw Error("cannot open the font " + path);
    g_fonts[key] = f;
    return f;
}
// The fonts and sizes the game draws with, the first drawn first: the
// menu's captions, the loading card, the status line and the ammunition.
const std::pair<const char*, int> text_ahead[] = {
    {"Arial Black", 18}, {"ms sans serif", 18}, {"Arial Black", 15}, {"Arial Black", 10},
    {"Arial Black", 22}, {"Arial Black", 20},
};
size_t g_text_readied = 0;
}  // namespace

bool ready_text_ahead(uint64_t until_ms) {
    while (g_text_readied < std::size(text_ahead)) {
        if (milliseconds() >= until_ms) return true;
        const auto& [name, size] = text_ahead[g_text_readied++];
        // Rendered and made a picture as text_out does, then let go.
        SDL_Surface* s =
            TTF_RenderUTF8_Blended(font(name, size), "Mise 1 Aa Žž ščř 0123456789=.", SDL_Color{255, 255, 0, 255});
        if (s) picture_from_surface(s, "text", true, 0x1000000);
    }
    return false;
}

void sdl::close_fonts() {
    for (auto& f : g_fonts) TTF_CloseFont(f.second);
    g_fonts.clear();
    g_text_cache.clear();
    g_text_readied = 0;
}

void Canvas::text_out(int x, int y, const std::string& utf8) {
    if (journal().enabled)
        journal().add("[\"text\"," + json_string(utf8) + "," + std::to_string(x) + "," + std::to_string(y) + "]");
    if (utf8.empty()) return;
    int num = font_name == "Arial Black" ? 0 : 1;
    TextKey key{num, font_size, font_color, utf8};
    auto it = g_text_cache.find(key);
    if (it == g_text_cache.end()) {
        if (g_text_cache.size() > 512) g_text_cache.clear();
        SDL_Color c{Uint8(font_color >> 16), Uint8(font_color >> 8), Uint8(font_color), 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font(font_name, font_size), utf8.c_str(), c);
        if (!s) throw Error(std::string("cannot render text: ") + TTF_GetError());
        // The key lies outside the colour range, so no text pixel is keyed out.
        auto pic = picture_from_surface(s, "text", true, 0x1000000);
        if (!pic) throw Error("cannot convert text");
        it = g_text_cache.emplace(key, std::shared_ptr<Picture>(std::move(pic))).first;
    }
    if (draw_notes().on) {
        Draw d;
        d.kind = Draw::Text;
        d.text = it->second;
        d.x = x, d.y = y;
        draw_notes().list.push_back(d);
    }
    blit(*it->second, x, y);
}

int Canvas::text_width(const std::string& utf8) {
    int w = 0, h = 0;
    if (utf8.empty() || TTF_SizeUTF8(font(font_name, font_size), utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace plat
