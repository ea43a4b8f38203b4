#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "error.h"
#include "journal.h"
#include "listfile.h"
#include "pictures.h"

namespace plat {

std::unique_ptr<Picture> picture_from_surface(SDL_Surface* s, const std::string& name, bool transparent,
                                              uint32_t key) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return nullptr;
    std::vector<uint8_t> rgba(size_t(c->w) * c->h * 4);
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y)
        std::memcpy(rgba.data() + size_t(y) * c->w * 4,
                    static_cast<uint8_t*>(c->pixels) + size_t(y) * c->pitch, size_t(c->w) * 4);
    SDL_UnlockSurface(c);
    auto pic = make_picture(name, c->w, c->h, rgba.data(), transparent, key);
    SDL_FreeSurface(c);
    return pic;
}

std::string png_header_problem(const std::vector<uint8_t>& d) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (d.size() < 33 || std::memcmp(d.data(), signature, 8) != 0 ||
        std::memcmp(d.data() + 12, "IHDR", 4) != 0)
        return "is not a PNG picture";
    auto be32 = [&](size_t o) {
        return uint32_t(d[o]) << 24 | uint32_t(d[o + 1]) << 16 | uint32_t(d[o + 2]) << 8 | d[o + 3];
    };
    const uint64_t w = be32(16), h = be32(20);
    // Deflate packs at most about 1032 to 1, so a header that claims more
    // pixels than that is damaged, whatever it says; no picture of the game
    // comes near the side limit.
    if (w == 0 || h == 0 || w > max_picture_side || h > max_picture_side ||
        (w * 4 + 1) * h > uint64_t(d.size()) * 1032)
        return "claims " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels, more than its data can hold";
    return "";
}

std::unique_ptr<Picture> decode_picture(const ListItem& it, const std::string& path) {
    const std::string problem = png_header_problem(it.data);
    if (!problem.empty()) throw Error(path + ": picture '" + it.name + "' " + problem);
    SDL_RWops* rw = SDL_RWFromConstMem(it.data.data(), int(it.data.size()));
    SDL_Surface* s = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
    if (!s) throw Error(path + ": picture '" + it.name + "' cannot be decoded");
    auto pic = picture_from_surface(s, it.name, it.flag, it.key);
    if (!pic) throw Error(path + ": picture '" + it.name + "' cannot be converted");
    return pic;
}

void PictureList::load(const std::string& game_file) {
    const std::string path = resolve(game_file);
    std::vector<ListItem> items = read_list_file(path, "VYSPIC1", true);
    std::vector<std::unique_ptr<Picture>> pics;
    std::unordered_map<std::string, size_t> index;
    for (auto& it : items) {
        auto pic = decode_picture(it, path);
        index[it.name] = pics.size();
        pics.push_back(std::move(pic));
    }
    items_ = std::move(pics);
    index_ = std::move(index);
    file_ = path;
}

const Picture& PictureList::find(const std::string& name) const {
    auto it = index_.find(name);
    if (it == index_.end()) throw Error("Image '" + name + "' not found" + (file_.empty() ? "" : " in " + file_));
    return *items_[it->second];
}

void PictureList::draw(const std::string& pic, int x, int y) const {
    const Picture& p = find(pic);
    journal().add("[\"pic\"," + json_string(name_) + "," + json_string(pic) + "," +
                  std::to_string(x) + "," + std::to_string(y) + "]");
    blit(p, x, y);
}

void PictureList::draw_turned(const std::string& pic, int x, int y, int w, int h, double rx,
                              double ry, int angle, int alpha) const {
    const Picture& p = find(pic);
    journal().add("[\"pic\"," + json_string(name_) + "," + json_string(pic) + "," +
                  std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                  std::to_string(h) + "," + std::to_string(angle) + "]");
    blit_turned(p, x, y, w, h, rx, ry, angle, alpha);
}

}  // namespace plat
