#include <SDL.h>

#include <webp/decode.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "display.h"
#include "error.h"
#include "journal.h"
#include "listfile.h"
#include "motion.h"
#include "pictures.h"
#include "system.h"

namespace plat {

// Takes ownership of s and frees it even when the conversion fails, so the caller must not touch
// it afterwards.
std::unique_ptr<Picture> picture_from_surface(SDL_Surface* s, const std::string& name, bool transparent,
                                              uint32_t key) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return nullptr;
    std::vector<uint8_t> rgba(size_t(c->w) * c->h * 4);
    SDL_LockSurface(c);
    // Copied row by row because a surface's pitch may be longer than the w * 4 bytes of its
    // pixels.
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

// Returns "" for a usable header, otherwise the end of a sentence that the caller starts with the
// file and picture name. The width is read at byte 0, the height at 4 and the codec at 8.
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
            // A 2 x 3 picture must declare 2 * 3 * 4 = 24 bytes. For a broken frame, or one
            // without a size, zstd returns values near the top of 64 bits, which never match.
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
        // One context for each thread that unpacks.
        thread_local ZSTD_DCtx* dctx = ZSTD_createDCtx();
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

struct PictureList::Entry {
    int w = 0, h = 0;       // known before unpacking
    bool language = false;  // from the language's own list
    ListItem packed;        // emptied once unpacked
    std::string path;       // the file it came from, for messages
    // Whoever claims it (a worker, or the game's thread wanting it now)
    // unpacks it alone, outside the lock, then sets `pic` or `error` and
    // marks it ready.
    bool claimed = false;                // under the queue's lock
    std::atomic<bool> ready{false};      // pic or error set
    std::unique_ptr<Picture> pic;
    std::string error;                   // the failure, said when it is drawn
};

namespace {

// A page in a browser has the one thread (the game is built without
// threads there): the queue is worked in the time a frame leaves after its
// ticks (unpack_waiting_pictures).
#ifdef __EMSCRIPTEN__
constexpr bool worker_threads = false;
#else
constexpr bool worker_threads = true;
#endif

// The queue of pictures to unpack, oldest list first, shared by every list.
// Made once and never destroyed: a worker may still be unpacking when the
// program exits.
struct Unpacker {
    std::mutex m;
    std::condition_variable work, done;
    std::deque<std::shared_ptr<PictureList::Entry>> queue;
    std::vector<std::shared_ptr<PictureList::Entry>> to_free;  // lists replaced
    std::vector<std::thread> workers;
    int busy = 0;  // entries the workers have in hand

    static Unpacker& get() {
        static Unpacker* u = new Unpacker;
        return *u;
    }

    // Unpacks an entry this thread has claimed, then marks it ready.
    void run(PictureList::Entry& e) {
        std::unique_ptr<Picture> pic;
        std::string error;
        try {
            pic = decode_picture(e.packed, e.path);
        } catch (const std::exception& x) {
            error = x.what();
        }
        std::lock_guard<std::mutex> lock(m);
        e.pic = std::move(pic);
        e.error = std::move(error);
        // The packed bytes are not needed again.
        std::vector<uint8_t>().swap(e.packed.data);
        e.ready.store(true, std::memory_order_release);
        done.notify_all();
    }

    // The next entry nobody has claimed yet, claimed; null when none.
    // Called under the lock.
    std::shared_ptr<PictureList::Entry> claim_next() {
        while (!queue.empty()) {
            std::shared_ptr<PictureList::Entry> e = std::move(queue.front());
            queue.pop_front();
            if (!e->claimed) {
                e->claimed = true;
                return e;
            }
        }
        return nullptr;
    }

    void worker() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            work.wait(lock, [&] { return !queue.empty() || !to_free.empty(); });
            if (!to_free.empty()) {
                std::vector<std::shared_ptr<PictureList::Entry>> old;
                old.swap(to_free);
                lock.unlock();
                old.clear();
                lock.lock();
                continue;
            }
            std::shared_ptr<PictureList::Entry> e = claim_next();
            if (!e) continue;
            ++busy;
            lock.unlock();
            run(*e);
            lock.lock();
            --busy;
            done.notify_all();
        }
    }

    void add(std::vector<std::shared_ptr<PictureList::Entry>> entries) {
        std::lock_guard<std::mutex> lock(m);
        for (auto& e : entries)
            if (!e->claimed) queue.push_back(std::move(e));
        start_workers();
        work.notify_all();
    }

    // Under the lock.
    void start_workers() {
        if (!worker_threads || !workers.empty()) return;
        // Three at most: a level's first view is two or three pictures, and
        // the game's own thread keeps a core of its own.
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned n = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
        for (unsigned i = 0; i < n; ++i) workers.emplace_back([this] { worker(); });
        for (std::thread& t : workers) t.detach();
    }

    // Lets the entries of a replaced list go, on a worker.
    void drop(std::vector<std::shared_ptr<PictureList::Entry>> entries) {
        if (!worker_threads || entries.empty()) return;  // freed here, now
        std::lock_guard<std::mutex> lock(m);
        start_workers();
        for (auto& e : entries) to_free.push_back(std::move(e));
        work.notify_one();
    }

    // Drops the queued entries of a list being replaced (those in hand are
    // finished and dropped by their workers).
    void forget(const std::vector<std::shared_ptr<PictureList::Entry>>& entries) {
        std::lock_guard<std::mutex> lock(m);
        for (const auto& e : entries) e->claimed = true;  // never to be unpacked
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [](const std::shared_ptr<PictureList::Entry>& e) { return e->claimed; }),
                    queue.end());
    }

    // The entry unpacked on this thread if nobody has it yet, else waited for.
    void need(PictureList::Entry& e) {
        std::unique_lock<std::mutex> lock(m);
        if (!e.claimed) {
            e.claimed = true;
            lock.unlock();
            run(e);
            return;
        }
        done.wait(lock, [&] { return e.ready.load(std::memory_order_acquire); });
    }
};

}  // namespace

bool unpack_waiting_pictures(uint64_t until_ms) {
    if (worker_threads) return false;
    Unpacker& u = Unpacker::get();
    for (;;) {
        std::shared_ptr<PictureList::Entry> e;
        {
            std::lock_guard<std::mutex> lock(u.m);
            // Then the text, which the menu draws next.
            if (u.queue.empty()) return ready_text_ahead(until_ms);
            if (milliseconds() >= until_ms) return true;
            e = u.claim_next();
        }
        if (e) u.run(*e);
    }
}

bool idle_for_pictures(uint64_t until_ms) {
    if (!worker_threads) return unpack_waiting_pictures(until_ms);
    Unpacker& u = Unpacker::get();
    std::unique_lock<std::mutex> lock(u.m);
    for (;;) {
        // The queue may still hold entries claimed by the game's thread,
        // which the workers pass over.
        const bool waiting = std::any_of(u.queue.begin(), u.queue.end(),
                                         [](const std::shared_ptr<PictureList::Entry>& e) { return !e->claimed; });
        if (!waiting && u.busy == 0) return false;
        const uint64_t now = milliseconds();
        if (now >= until_ms) return true;
        u.done.wait_for(lock, std::chrono::milliseconds(until_ms - now));
    }
}

void PictureList::unpack_all() const {
    for (const auto& e : items_) {
        if (e->ready.load(std::memory_order_acquire)) continue;
        Unpacker::get().need(*e);
    }
}

void stop_unpacking_pictures() {
    Unpacker& u = Unpacker::get();
    std::lock_guard<std::mutex> lock(u.m);
    u.queue.clear();  // still unclaimed: a picture drawn later is unpacked then
}

struct PictureList::Contents {
    std::string game_file, path, own;  // as asked for, the shipped list, the language's
    std::vector<std::shared_ptr<Entry>> items;
    std::unordered_map<std::string, size_t> index;
};

namespace {

// A list's contents from the bytes of the Czech list (`path` names it in
// messages) and, when not null, of a language's list over it (`own`). A
// picture of one name twice in a list, and a language's picture of another
// size than the Czech one, are refused naming the file and the picture.
std::unique_ptr<PictureList::Contents> contents_of(const std::string& game_file, const std::vector<uint8_t>& shipped,
                                                   const std::string& path, const std::vector<uint8_t>* language_list,
                                                   const std::string& own) {
    auto c = std::make_unique<PictureList::Contents>();
    c->game_file = game_file;
    c->path = path;
    c->own = language_list ? own : "";
    auto& entries = c->items;
    auto& index = c->index;
    auto take = [&](std::vector<ListItem> items, const std::string& file, bool language) {
        std::unordered_map<std::string, bool> seen;
        for (auto& it : items) {
            const std::string problem = picture_header_problem(it.data);
            if (!problem.empty()) throw Error(file + ": picture '" + it.name + "' " + problem);
            // Looked up by name, a second picture of one name would hide the
            // first.
            if (!seen.emplace(it.name, true).second) throw Error(file + ": picture '" + it.name + "' is there twice");
            auto e = std::make_shared<PictureList::Entry>();
            e->w = int(le32(it.data, 0));
            e->h = int(le32(it.data, 4));
            e->language = language;
            e->path = file;
            const auto at = index.find(it.name);
            if (language && at == index.end())
                throw Error(file + ": picture '" + it.name + "' is not in " + path + ", so it would never be drawn");
            e->packed = std::move(it);
            if (language) {
                // It is drawn where the Czech one is, and the drawing rules
                // were made for the Czech one's size.
                const PictureList::Entry& czech = *entries[at->second];
                if (czech.w != e->w || czech.h != e->h)
                    throw Error(file + ": picture '" + e->packed.name + "' is " + std::to_string(e->w) + " x " +
                                std::to_string(e->h) + " pixels, not " + std::to_string(czech.w) + " x " +
                                std::to_string(czech.h) + " as in " + path);
                entries[at->second] = std::move(e);
            } else {
                index[e->packed.name] = entries.size();
                entries.push_back(std::move(e));
            }
        }
    };
    take(parse_list_file(shipped, path, picture_list_magic, true), path, false);
    // A language's list holds only the pictures with words.
    if (language_list) take(parse_list_file(*language_list, own, picture_list_magic, true), own, true);
    return c;
}

std::unique_ptr<PictureList::Contents> read_contents(const std::string& game_file) {
    const std::string path = resolve_shipped(game_file), own = resolve(game_file);
    const std::vector<uint8_t> shipped = read_whole_file(path);
    const std::vector<uint8_t> language = own != path ? read_whole_file(own) : std::vector<uint8_t>();
    return contents_of(game_file, shipped, path, own != path ? &language : nullptr, own);
}

}  // namespace

namespace {
uint64_t g_loads = 0;  // lists loaded so far: each load's number
}  // namespace

PictureList::PictureList(std::string name) : name_(std::move(name)) {}
PictureList::~PictureList() = default;

void PictureList::load(const std::string& game_file) {
    std::unique_ptr<Contents> c;
    // A list read ahead serves when it is the same file in the same
    // language; else it is read now.
    if (ahead_ && ahead_->game_file == game_file && ahead_->path == resolve_shipped(game_file) &&
        ahead_->own == (resolve(game_file) != ahead_->path ? resolve(game_file) : ""))
        c = std::move(ahead_);
    else
        c = read_contents(game_file);
    take(std::move(c));
}

void PictureList::load_bytes(const std::vector<uint8_t>& shipped, const std::string& path,
                             const std::vector<uint8_t>* language, const std::string& own) {
    take(contents_of(path, shipped, path, language, own));
}

void PictureList::take(std::unique_ptr<Contents> c) {
    // The pictures noted so far may go with the old contents.
    if (draw_notes().on) draw_notes().whole = false;
    generation_ = ++g_loads;
    if (ahead_) {
        Unpacker::get().forget(ahead_->items);
        Unpacker::get().drop(std::move(ahead_->items));
        ahead_.reset();
    }
    Unpacker::get().forget(items_);
    // The old pictures are let go on a worker: freeing a level's worth of
    // memory is a few milliseconds.
    Unpacker::get().drop(std::move(items_));
    items_ = std::move(c->items);
    index_ = std::move(c->index);
    file_ = c->path;
    language_file_ = c->own;
}

void PictureList::read_ahead(const std::string& game_file, const std::vector<std::string>& first_view) {
    if (ahead_) {
        Unpacker::get().forget(ahead_->items);
        Unpacker::get().drop(std::move(ahead_->items));
    }
    ahead_.reset();
    try {
        ahead_ = read_contents(game_file);
    } catch (const Error&) {
        return;  // said by the load() that needs it, as if not read ahead
    }
    std::vector<std::shared_ptr<Entry>> wanted;
    if (first_view.empty()) wanted = ahead_->items;
    for (const std::string& name : first_view) {
        auto it = ahead_->index.find(name);
        if (it != ahead_->index.end()) wanted.push_back(ahead_->items[it->second]);
    }
    Unpacker::get().add(std::move(wanted));
}

void PictureList::unpack_soon() { Unpacker::get().add(items_); }

void PictureList::unpack_soon(const std::string& name) {
    auto it = index_.find(name);
    if (it != index_.end()) Unpacker::get().add({items_[it->second]});
}

const Picture& PictureList::unpack(const Entry& given) const {
    Entry& e = const_cast<Entry&>(given);
    if (!e.ready.load(std::memory_order_acquire)) Unpacker::get().need(e);
    if (!e.pic) throw Error(e.error);
    return *e.pic;
}

const Picture& PictureList::item(size_t i) const { return unpack(*items_.at(i)); }

size_t PictureList::unpacked() const {
    size_t n = 0;
    for (const auto& e : items_) n += e->ready.load(std::memory_order_acquire) && e->pic;
    return n;
}

const PictureList::Entry& PictureList::entry(const std::string& name) const {
    auto it = index_.find(name);
    if (it == index_.end()) throw Error("Image '" + name + "' not found" + (file_.empty() ? "" : " in " + file_));
    return *items_[it->second];
}

const Picture& PictureList::find(const std::string& name) const { return unpack(entry(name)); }

void PictureList::draw(const std::string& pic, int x, int y) const {
    const Entry& e = entry(pic);
    if (journal().enabled)
        journal().add("[\"pic\"," + json_string(name_) + "," + json_string(pic) + "," + std::to_string(x) + "," +
                      std::to_string(y) + "]");
    // The scrolling levels draw every backdrop of the world each frame; one
    // out of view is not waited for.
    const bool in_view =
        int64_t(x) < screen_w && int64_t(y) < screen_h && int64_t(x) + e.w > 0 && int64_t(y) + e.h > 0;
    const Picture* p = in_view ? &unpack(e) : nullptr;
    if (draw_notes().on) {
        Draw d;
        d.kind = Draw::Plain;
        d.list = this;
        d.generation = generation_;
        d.index = int(index_.find(pic)->second);
        // Out of view, its picture is kept only when it is unpacked already.
        d.pic = p ? p : e.ready.load(std::memory_order_acquire) ? e.pic.get() : nullptr;
        d.x = x, d.y = y, d.w = e.w, d.h = e.h;
        draw_notes().list.push_back(d);
    }
    if (p) blit(*p, x, y);
}

void PictureList::draw_turned(const std::string& pic, int x, int y, int w, int h, double rx,
                              double ry, int angle, int alpha) const {
    const Picture& p = find(pic);
    if (journal().enabled)
        journal().add("[\"pic\"," + json_string(name_) + "," + json_string(pic) + "," + std::to_string(x) + "," +
                      std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "," +
                      std::to_string(angle) + "]");
    if (draw_notes().on) {
        Draw d;
        d.kind = Draw::Turned;
        d.list = this;
        d.generation = generation_;
        d.index = int(index_.find(pic)->second);
        d.pic = &p;
        d.x = x, d.y = y, d.w = w, d.h = h, d.rx = rx, d.ry = ry, d.angle = angle, d.alpha = alpha;
        draw_notes().list.push_back(d);
    }
    blit_turned(p, x, y, w, h, rx, ry, angle, alpha);
}

}  // namespace plat
