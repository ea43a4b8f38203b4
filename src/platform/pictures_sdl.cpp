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

void PictureList::load(const std::string& game_file) {
    const std::string path = resolve(game_file);
    std::vector<ListItem> items = read_list_file(path, "VYSPIC1", true);
    std::vector<std::unique_ptr<Picture>> pics;
    std::unordered_map<std::string, size_t> index;
    for (auto& it : items) {
        SDL_RWops* rw = SDL_RWFromConstMem(it.data.data(), int(it.data.size()));
        SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
        if (!s) throw Error(path + ": picture '" + it.name + "' cannot be decoded");
        auto pic = picture_from_surface(s, it.name, it.flag, it.key);
        if (!pic) throw Error(path + ": picture '" + it.name + "' cannot be converted");
        index[it.name] = pics.size();
        pics.push_back(std::move(pic));
    }
    items_ = std::move(pics);
    index_ = std::move(index);
}

const Picture& PictureList::find(const std::string& name) const {
    auto it = index_.find(name);
    if (it == index_.end()) throw Error("Image '" + name + "' not found");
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
