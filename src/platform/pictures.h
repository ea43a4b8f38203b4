// Picture lists: named pictures loaded whole from a list file, drawn plain
// (top-left at a point) or turned (scaled, mirrored, rotated, blended).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

struct Picture {
    std::string name;
    int w = 0, h = 0;
    bool transparent = false;
    uint32_t key = 0;                 // 0xRRGGBB
    std::vector<uint32_t> argb;       // premultiplied, key pixels cleared
    // Per row, runs of visible pixels: start, length, and whether every pixel
    // of the run is fully opaque (then it is copied, else blended).
    struct Run { int x, len; bool solid; };
    std::vector<std::vector<Run>> runs;
};

class PictureList {
public:
    explicit PictureList(std::string name) : name_(std::move(name)) {}
    // Replaces the whole content with the list file (game name, e.g.
    // "data\al1.dat"). Throws plat::Error naming the file.
    void load(const std::string& game_file);
    // Throws plat::Error "Image 'NAME' not found in FILE" when the list lacks it.
    const Picture& find(const std::string& name) const;
    bool has(const std::string& name) const { return index_.count(name) != 0; }
    size_t size() const { return items_.size(); }
    const Picture& item(size_t i) const { return *items_[i]; }
    const std::string& name() const { return name_; }

    // Top-left at (x, y), clipped at the surface edges.
    void draw(const std::string& pic, int x, int y) const;
    // Scaled to |w| x h (a negative w mirrors left-right), the picture point
    // (rx*|w|, ry*h) placed at (x, y), turned clockwise by angle/256 of a
    // full turn about it, at the given opacity 0..255.
    void draw_turned(const std::string& pic, int x, int y, int w, int h, double rx, double ry,
                     int angle, int alpha) const;

private:
    std::string name_;
    std::string file_;  // the file last loaded, for messages
    std::vector<std::unique_ptr<Picture>> items_;
    std::unordered_map<std::string, size_t> index_;
};

// Builds a picture from straight (not premultiplied) RGBA8 pixels; used by
// the loader and by tests.
std::unique_ptr<Picture> make_picture(std::string name, int w, int h, const uint8_t* rgba,
                                      bool transparent, uint32_t key);
// The largest width or height a picture may claim.
constexpr uint32_t max_picture_side = 16384;
struct ListItem;
// What is wrong with a PNG's header ("" when nothing): not a PNG, or a size
// its data cannot hold. Checked before anything is decoded.
std::string png_header_problem(const std::vector<uint8_t>& png);
// Decodes one list item. Throws plat::Error naming `path` and the picture.
std::unique_ptr<Picture> decode_picture(const ListItem& item, const std::string& path);

void blit(const Picture& p, int x, int y);
void blit_turned(const Picture& p, int x, int y, int w, int h, double rx, double ry, int angle,
                 int alpha);

}  // namespace plat
