// Review pictures: one contact sheet per picture list and one picture per
// terrain map (the map over its backdrop, with the level's markers).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "build.h"
#include "markers.h"
#include "piclist.h"
#include "raster.h"
#include "terrain.h"

namespace datatool {

namespace {

const char* const kFont = "DejaVu Sans";

// Cairo's premultiplied ARGB from straight RGBA.
cairo_surface_t* to_surface(const Image& img) {
    // The caller owns the returned surface and must destroy it.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            uint32_t a = p[3];
            // Rounded to nearest, the reverse of the division in render_svg: 128 at alpha 128
            // gives 16511 / 255 = 64. The result cannot exceed alpha, as cairo's format requires.
            uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo has to be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(s);
    return s;
}

// An opaque cairo surface to straight RGBA.
Image from_surface(cairo_surface_t* s) {
    // Alpha is discarded and the colours are not divided by it, so this holds only for surfaces
    // whose background was painted opaque first, as both kinds of sheet do.
    cairo_surface_flush(s);
    Image img;
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = (row[x] >> 16) & 255;
            p[1] = (row[x] >> 8) & 255;
            p[2] = row[x] & 255;
            p[3] = 255;
        }
    }
    return img;
}

// What the game draws of an item: key-coloured pixels of a transparent item
// are dropped, an opaque item is drawn whole.
// The list stores exactly that, premultiplied.
Image as_drawn(const PicItem& it) { return straight(it); }

// (x, y) is the left end of the baseline. The call replaces the current source colour and leaves a
// current point, so callers set their colour and path again afterwards.
void text(cairo_t* cr, double x, double y, double size, const std::string& s, double r, double g, double b,
          bool bold = false) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

// Measures the normal weight only, so it fits text drawn without `bold`. The advance is returned
// rather than the inked width, so that more text can be placed right after it.
double text_width(cairo_t* cr, double size, const std::string& s) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

// Cells of 8 x 8 start at the corner of the area, and the clip cuts the last ones: a width of 20
// draws three columns, the third 4 wide. The save and restore pair removes the clip again.
void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j * 8 < h; ++j)
        for (int i = 0; i * 8 < w; ++i) {
            double v = (i + j) % 2 ? 0.62 : 0.48;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

void write_png_of(cairo_surface_t* s, const fs::path& out) { write_file(out, encode_png(from_surface(s))); }

void contact_sheet(const catalogue::PicList& list, const BuildOptions& opt) {
    fs::path dat = opt.out / list.file;
    fs::path out = opt.review / ("pictures_" + list.name + ".png");
    fs::path dir = opt.assets / "pictures" / list.name;
    Inputs in;
    in.add(dat);
    // The source directory counts as an input because the "placeholder" tag depends on which SVG
    // files exist in it.
    in.add(dir);
    in.add(opt.self);
    if (!in.stale(out)) return;
    // The pictures come from the built list file, not from the SVG sources, so the sheet shows
    // what the list really holds and the list has to be written first.
    auto items = decode_piclist(read_file(dat), dat.string());

    // A cell is 216 x 194: a 200 x 150 area for the picture and 44 below it for two caption lines.
    // `top` leaves room for the heading.
    const int cols = 6, tw = 200, th = 150, cw = 216, ch = th + 44, top = 40;
    // Rounded up: 13 pictures give 18 / 6 = 3 rows. An empty list gives 0, and the height below
    // still allows for one row.
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    const int width = cols * cw + 8, height = top + std::max(rows, 1) * ch + 8;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    // This opaque background is what lets from_surface ignore alpha.
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_paint(cr);
    text(cr, 10, 26, 18, list.name + "  (" + list.file + ", " + std::to_string(items.size()) + " pictures)", 0.95,
         0.95, 0.95, true);

    for (size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        Image img = as_drawn(it);
        double x0 = 8 + static_cast<double>(i % cols) * cw, y0 = top + static_cast<double>(i / cols) * ch;
        // Shrinks to fit but never enlarges: 400 x 150 gives min(1, 0.5, 1) = 0.5.
        double scale = std::min({1.0, double(tw) / img.width, double(th) / img.height});
        bool tiny = img.width <= 64 && img.height <= 64;
        // Small pictures grow by a whole factor of at most 3, so that each pixel becomes an even
        // block: 64 x 64 allows 150 / 64 = 2.34 and gets 2, while 32 x 32 gets 3.
        if (tiny) scale = std::max(1.0, std::floor(std::min({3.0, double(tw) / img.width, double(th) / img.height})));
        double dw = img.width * scale, dh = img.height * scale;
        // Whole-pixel origins keep a picture drawn at scale 1 from being smeared between
        // neighbouring pixels.
        double dx = std::round(x0 + (tw - dw) / 2), dy = std::round(y0 + (th - dh) / 2);
        // Shows through wherever the item is transparent.
        checkerboard(cr, dx, dy, dw, dh);
        cairo_surface_t* pic = to_surface(img);
        cairo_save(cr);
        // Translate before scale: the other way round, the offset would be scaled too and the
        // picture would miss its cell.
        cairo_translate(cr, dx, dy);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, pic, 0, 0);
        // The filter belongs to the source pattern, so it is set after the source. Nearest keeps
        // the enlarged pixels sharp.
        cairo_pattern_set_filter(cairo_get_source(cr), tiny ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(pic);

        // Only the first key byte is looked at: zero reads as black, anything else as white.
        const char* key = !it.transparent ? "opaque" : it.key[0] ? "white key" : "black key";
        text(cr, x0, y0 + th + 17, 13, it.name, 0.95, 0.95, 0.95, true);
        std::string info = std::to_string(img.width) + "x" + std::to_string(img.height) + " " + key;
        if (tiny && scale > 1) info += " (x" + std::to_string(int(scale)) + ")";
        text(cr, x0, y0 + th + 34, 11, info, 0.75, 0.75, 0.75);
        // Judged by the sources present now; the list itself does not record which items are
        // placeholders.
        if (!fs::exists(dir / (it.name + ".svg"))) {
            double w = text_width(cr, 11, info);
            text(cr, x0 + w + 6, y0 + th + 34, 11, "placeholder", 1.0, 0.55, 0.4);
        }
    }
    cairo_destroy(cr);
    write_png_of(sheet, out);
    cairo_surface_destroy(sheet);
}

struct KindStyle {
    double r, g, b;
};

// A kind that matches none of the tests also gets the band colour.
KindStyle style_of(const std::string& kind) {
    if (kind == "soldier" || kind == "entry") return {0.2, 1.0, 0.35};
    if (kind == "creature") return {1.0, 0.25, 0.25};
    if (kind == "object") return {1.0, 0.62, 0.1};
    if (kind == "pickup") return {0.25, 0.88, 1.0};
    return {0.35, 0.55, 1.0};  // band
}

void label(cairo_t* cr, double x, double y, const std::string& s, const KindStyle& st) {
    double w = text_width(cr, 12, s);
    // Keeps the whole label inside the map area. std::clamp needs its lower bound not above its
    // upper one, so the text has to be at least 6 pixels narrower than the screen.
    x = std::clamp(x, 2.0, kScreenWidth - w - 4);
    y = std::clamp(y, 14.0, kScreenHeight - 4.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.65);
    cairo_rectangle(cr, x - 2, y - 12, w + 4, 16);
    cairo_fill(cr);
    text(cr, x, y, 12, s, st.r, st.g, st.b);
}

// Expects the origin of `cr` at the top left of the map, so that marker coordinates can be used as
// they are.
void draw_marker(cairo_t* cr, const Marker& m) {
    KindStyle st = style_of(m.kind);
    cairo_new_path(cr);  // text leaves a current point behind
    if (m.is_band()) {
        cairo_set_source_rgba(cr, st.r, st.g, st.b, 0.35);
        // Both corners belong to the band, hence the + 1: x0 = 10 and x1 = 19 cover 10 pixels.
        cairo_rectangle(cr, m.x0, m.y0, m.x1 - m.x0 + 1, m.y1 - m.y0 + 1);
        // The path is kept so that the same rectangle can be outlined next.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, st.r, st.g, st.b);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        double lx = m.x0 + 3, ly = m.y0 + 16;
        // A band starting in the right half gets its label set back from its right edge, so that
        // it does not run off the screen.
        if (m.x0 > kScreenWidth / 2) lx = m.x1 - text_width(cr, 12, m.label) - 6;
        label(cr, lx, ly, m.label, st);
        return;
    }
    // A point outside the screen is drawn at the nearest edge, labelled with
    // its real position.
    bool off = m.x0 < 0 || m.y0 < 0 || m.x0 >= kScreenWidth || m.y0 >= kScreenHeight;
    // Held 6 pixels inside the edge so that most of the shape stays visible: an x of -20 is drawn
    // at 6, and the label gives the real position.
    double x = std::clamp(m.x0, 6, kScreenWidth - 7), y = std::clamp(m.y0, 6, kScreenHeight - 7);
    std::string name = m.label;
    if (off) name += " (" + std::to_string(m.x0) + "," + std::to_string(m.y0) + ")";
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, st.r, st.g, st.b);
    cairo_new_path(cr);
    if (m.kind == "creature") {
        cairo_rectangle(cr, x - 5, y - 5, 10, 10);
    } else if (m.kind == "object") {
        cairo_move_to(cr, x, y - 7);
        cairo_line_to(cr, x + 7, y);
        cairo_line_to(cr, x, y + 7);
        cairo_line_to(cr, x - 7, y);
        cairo_close_path(cr);
    } else {
        cairo_arc(cr, x, y, m.kind == "pickup" ? 5 : 8, 0, 6.283185307179586);
    }
    // Entries and off-screen points are hollow; other points are filled and get a thin black
    // outline that sets them off from the map.
    if (m.kind == "entry" || off) {
        cairo_stroke(cr);
    } else {
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    if (m.kind == "soldier") {  // a cross through the start
        // The outline above may have left the source black and the line thin, so both are set
        // again.
        cairo_set_source_rgb(cr, st.r, st.g, st.b);
        cairo_set_line_width(cr, 2);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 14, y);
        cairo_line_to(cr, x + 14, y);
        cairo_move_to(cr, x, y - 14);
        cairo_line_to(cr, x, y + 14);
        cairo_stroke(cr);
    }
    label(cr, x + 9, y + 16, name, st);
}

void terrain_review(const std::string& file, const std::vector<Marker>& markers, const fs::path& markers_path,
                    const catalogue::Catalogue& cat, const BuildOptions& opt) {
    std::string name = terrain_name(file);
    fs::path bmp = opt.out / file;
    fs::path out = opt.review / ("terrain_" + name + ".png");
    std::string backdrop;  // "LIST/PICTURE"
    // There is no break, so the last backdrop marker of this terrain wins.
    for (const auto& m : markers)
        if (m.terrain == name && m.kind == "backdrop") backdrop = m.label;
    const catalogue::PicList* list = nullptr;
    std::string pic_name;
    if (!backdrop.empty()) {
        // A label without '/' serves as both names: find gives npos, so the first substr takes the
        // whole text, and npos + 1 wraps to 0 for the second.
        list = cat.piclist(backdrop.substr(0, backdrop.find('/')));
        pic_name = backdrop.substr(backdrop.find('/') + 1);
    }
    Inputs in;
    in.add(bmp);
    in.add(markers_path);
    in.add(opt.self);
    // The backdrop is taken from the built list, so a change there must redraw this picture as
    // well.
    if (list) in.add(opt.out / list->file);
    if (!in.stale(out)) return;

    // A title strip with a legend above the map, the map at full size below.
    const int strip = 28;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenWidth, kScreenHeight + strip);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_paint(cr);
    // From here on (0, 0) is the map's corner, below the strip. The title and legend need the
    // plain coordinates back, which cairo_identity_matrix restores later.
    cairo_translate(cr, 0, strip);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_rectangle(cr, 0, 0, kScreenWidth, kScreenHeight);
    cairo_fill(cr);
    std::string title = name + ": terrain";
    bool drawn = false;
    if (list) {
        fs::path dat = opt.out / list->file;
        for (const auto& it : decode_piclist(read_file(dat), dat.string())) {
            // If no item has this name, `drawn` stays false: the grey area remains and the title
            // says there is no backdrop.
            if (it.name != pic_name) continue;
            cairo_surface_t* b = to_surface(as_drawn(it));
            cairo_set_source_surface(cr, b, 0, 0);
            cairo_paint(cr);
            cairo_surface_destroy(b);
            drawn = true;
        }
    }
    title += drawn ? " over " + backdrop : " (no backdrop)";

    // The map: solid pixels tinted, the outline of the solid areas bright.
    Image map = decode_bmp(read_file(bmp), bmp.string());
    Image over;
    over.width = map.width;
    over.height = map.height;
    // Starts fully transparent, so open areas leave the backdrop untouched.
    over.rgba.assign(map.rgba.size(), 0);
    // Black means solid, as encode_bmp1 writes it. Positions outside the map count as open, which
    // lets the edge test ask for neighbours without checking bounds.
    auto solid = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= map.width || y >= map.height) return false;
        const uint8_t* p = map.at(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            if (!solid(x, y)) continue;
            uint8_t* p = over.at(x, y);
            bool edge = !solid(x - 1, y) || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1);
            // Solid pixels on the border of the map always have an open neighbour outside it. They
            // get the plain tint, or a bright line would frame the picture.
            if (edge && y > 0 && x > 0 && x < map.width - 1 && y < map.height - 1) {
                p[0] = 255, p[1] = 240, p[2] = 0, p[3] = 255;
            } else {
                p[0] = 255, p[1] = 0, p[2] = 170, p[3] = 100;
            }
        }
    cairo_surface_t* o = to_surface(over);
    cairo_set_source_surface(cr, o, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(o);

    // Bands go first so that the point markers and their labels lie on top of them.
    for (const auto& m : markers)
        if (m.terrain == name && m.kind != "backdrop" && m.is_band()) draw_marker(cr, m);
    for (const auto& m : markers)
        if (m.terrain == name && m.kind != "backdrop" && !m.is_band()) draw_marker(cr, m);
    cairo_identity_matrix(cr);
    text(cr, 8, 19, 14, title, 1, 1, 1, true);
    // The legend is laid out from right to left, so the first entry ends up rightmost. Each step
    // is the text width plus 16, which leaves room for the 9-pixel colour square before the text.
    double x = kScreenWidth - 8;
    const char* const legend[] = {"band", "pickup", "object", "creature", "soldier"};
    for (const char* kind : legend) {
        std::string label = std::string(kind) == "band" ? "exit" : kind;
        x -= text_width(cr, 12, label) + 16;
        KindStyle st = style_of(kind);
        cairo_set_source_rgb(cr, st.r, st.g, st.b);
        cairo_rectangle(cr, x - 12, 9, 9, 9);
        cairo_fill(cr);
        text(cr, x, 18, 12, label, st.r, st.g, st.b);
    }
    cairo_destroy(cr);
    // The surface outlives its drawing context and is destroyed only after its pixels have been
    // written.
    write_png_of(s, out);
    cairo_surface_destroy(s);
}

}  // namespace

// Reads the list files and terrain maps from the output directory, so both must be built before
// this runs. Without a markers file the terrain pictures are still made, with no markers and no
// backdrop.
void build_reviews(const catalogue::Catalogue& cat, const BuildOptions& opt) {
    for (const auto& list : cat.piclists) contact_sheet(list, opt);
    fs::path markers_path = opt.assets / "levels" / "markers.txt";
    std::vector<Marker> markers;
    if (fs::exists(markers_path)) markers = parse_markers(read_file(markers_path), markers_path.string());
    for (const auto& file : cat.terrains) terrain_review(file, markers, markers_path, cat, opt);
}

}  // namespace datatool
