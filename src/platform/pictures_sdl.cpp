#include <SDL.h>

#include <webp/decode.h>
#include <zstd.h>

#include <cstring>

#include "display.h"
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

namespace {
uint32_t le32(const std::vector<uint8_t>& d, size_t o) {
    return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24;
}
}  // namespace

std::string picture_header_problem(const std::vector<uint8_t>& d) {
    if (d.size() < picture_header_size) return "is damaged (it has no size)";
    const uint32_t w = le32(d, 0), h = le32(d, 4);
    if (w == 0 || h == 0 || w > max_picture_side || h > max_picture_side || uint64_t(w) * h > max_picture_pixels)
        return "claims " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels, more than any picture the game draws (at most 1024 x 768 pixels)";
    // Both ways of packing say how much they unpack to, so a picture whose
    // pixels do not fill its size is refused before anything is reserved
    // for it.
    const uint8_t* packed = d.data() + picture_header_size;
    const size_t packed_size = d.size() - picture_header_size;
    const std::string not_filled = "is damaged (its pixels do not fill " + std::to_string(w) + " x " +
                                   std::to_string(h) + ")";
    switch (PictureCodec(d[8])) {
        case PictureCodec::zstd:
            if (ZSTD_getFrameContentSize(packed, packed_size) != uint64_t(w) * h * 4) return not_filled;
            return "";
        case PictureCodec::webp: {
            int ww = 0, wh = 0;
            if (!WebPGetInfo(packed, packed_size, &ww, &wh) || uint32_t(ww) != w || uint32_t(wh) != h)
                return not_filled;
            return "";
        }
    }
    return "is packed in a way this game does not know (codec " + std::to_string(d[8]) + ")";
}

std::unique_ptr<Picture> decode_picture(const ListItem& it, const std::string& path) {
    const std::string problem = picture_header_problem(it.data);
    if (!problem.empty()) throw Error(path + ": picture '" + it.name + "' " + problem);
    auto p = std::make_unique<Picture>();
    p->name = it.name;
    p->w = int(le32(it.data, 0));
    p->h = int(le32(it.data, 4));
    p->transparent = it.flag;
    p->key = it.key;
    p->argb.resize(size_t(p->w) * size_t(p->h));
    const size_t bytes = p->argb.size() * 4;
    const uint8_t* packed = it.data.data() + picture_header_size;
    const size_t packed_size = it.data.size() - picture_header_size;
    const std::string damaged = path + ": picture '" + it.name + "' is damaged";
    if (PictureCodec(it.data[8]) == PictureCodec::zstd) {
        // One context serves every picture: the game unpacks on its own thread only.
        static ZSTD_DCtx* dctx = ZSTD_createDCtx();
        if (!dctx) throw Error("out of memory unpacking " + path);
        // The frame's own checksum, when it has one, is checked as it unpacks.
        const size_t got = ZSTD_decompressDCtx(dctx, p->argb.data(), bytes, packed, packed_size);
        if (ZSTD_isError(got) || got != bytes) throw Error(damaged + " (its pixels cannot be unpacked)");
    } else {
        // A stored pixel 0xAARRGGBB is, little-endian, the bytes B, G, R, A:
        // WebP's BGRA, unpacked straight into the picture (not premultiplied
        // again: the stored colours already are).
        if (!WebPDecodeBGRAInto(packed, packed_size, reinterpret_cast<uint8_t*>(p->argb.data()), bytes, p->w * 4))
            throw Error(damaged + " (its pixels cannot be unpacked)");
    }
    // Whatever the codec: a WebP bitstream carries no checksum, and a zstd
    // frame whose checksum flag was cleared by the damage carries none
    // either, and both may still unpack to other pixels.
    if (picture_crc32(p->argb.data(), bytes) != le32(it.data, 9))
        throw Error(damaged + " (its pixels do not match their checksum)");
    find_runs(*p);
    return p;
}

void PictureList::load(const std::string& game_file) {
    const std::string path = resolve_shipped(game_file), own = resolve(game_file);
    const std::vector<uint8_t> shipped = read_whole_file(path);
    const std::vector<uint8_t> language = own != path ? read_whole_file(own) : std::vector<uint8_t>();
    load_bytes(shipped, path, own != path ? &language : nullptr, own);
}

void PictureList::load_bytes(const std::vector<uint8_t>& shipped, const std::string& path,
                             const std::vector<uint8_t>* language_list, const std::string& own) {
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> index;
    auto take = [&](std::vector<ListItem> items, const std::string& file, bool language) {
        std::unordered_map<std::string, bool> seen;
        for (auto& it : items) {
            const std::string problem = picture_header_problem(it.data);
            if (!problem.empty()) throw Error(file + ": picture '" + it.name + "' " + problem);
            // Looked up by name, a second picture of one name would hide the
            // first.
            if (!seen.emplace(it.name, true).second) throw Error(file + ": picture '" + it.name + "' is there twice");
            Entry e;
            e.w = int(le32(it.data, 0));
            e.h = int(le32(it.data, 4));
            e.language = language;
            const auto at = index.find(it.name);
            if (language && at == index.end())
                throw Error(file + ": picture '" + it.name + "' is not in " + path + ", so it would never be drawn");
            e.packed = std::move(it);
            if (language) {
                // It is drawn where the Czech one is, and the drawing rules
                // were made for the Czech one's size.
                const Entry& czech = entries[at->second];
                if (czech.w != e.w || czech.h != e.h)
                    throw Error(file + ": picture '" + e.packed.name + "' is " + std::to_string(e.w) + " x " +
                                std::to_string(e.h) + " pixels, not " + std::to_string(czech.w) + " x " +
                                std::to_string(czech.h) + " as in " + path);
                entries[at->second] = std::move(e);
            } else {
                index[e.packed.name] = entries.size();
                entries.push_back(std::move(e));
            }
        }
    };
    take(parse_list_file(shipped, path, picture_list_magic, true), path, false);
    // A language's list holds only the pictures with words.
    if (language_list) take(parse_list_file(*language_list, own, picture_list_magic, true), own, true);
    items_ = std::move(entries);
    index_ = std::move(index);
    file_ = path;
    language_file_ = language_list ? own : "";
}

const Picture& PictureList::unpack(const Entry& e) const {
    if (!e.pic) {
        e.pic = decode_picture(e.packed, e.language ? language_file_ : file_);
        // The packed bytes are not needed again.
        std::vector<uint8_t>().swap(e.packed.data);
    }
    return *e.pic;
}

const Picture& PictureList::item(size_t i) const { return unpack(items_.at(i)); }

size_t PictureList::unpacked() const {
    size_t n = 0;
    for (const Entry& e : items_) n += e.pic != nullptr;
    return n;
}

const PictureList::Entry& PictureList::entry(const std::string& name) const {
    auto it = index_.find(name);
    if (it == index_.end()) throw Error("Image '" + name + "' not found" + (file_.empty() ? "" : " in " + file_));
    return items_[it->second];
}

const Picture& PictureList::find(const std::string& name) const { return unpack(entry(name)); }

void PictureList::draw(const std::string& pic, int x, int y) const {
    const Entry& e = entry(pic);
    if (journal().enabled)
        journal().add("[\"pic\"," + json_string(name_) + "," + json_string(pic) + "," + std::to_string(x) + "," +
                      std::to_string(y) + "]");
    // The scrolling levels draw every backdrop of the world each frame; only
    // those in view are unpacked.
    if (int64_t(x) >= screen_w || int64_t(y) >= screen_h || int64_t(x) + e.w <= 0 || int64_t(y) + e.h <= 0) return;
    blit(unpack(e), x, y);
}

void PictureList::draw_turned(const std::string& pic, int x, int y, int w, int h, double rx,
                              double ry, int angle, int alpha) const {
    const Picture& p = find(pic);
    if (journal().enabled)
        journal().add("[\"pic\"," + json_string(name_) + "," + json_string(pic) + "," + std::to_string(x) + "," +
                      std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "," +
                      std::to_string(angle) + "]");
    blit_turned(p, x, y, w, h, rx, ry, angle, alpha);
}

}  // namespace plat
