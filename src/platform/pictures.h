// Picture lists: named pictures from a list file, drawn plain (top-left at
// a point) or turned (scaled, mirrored, rotated, blended).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "listfile.h"
#include "formats/picture_format.h"
#include "pixel_memory.h"

namespace plat {

struct Picture {
    std::string name;
    int w = 0, h = 0;
    bool transparent = false;
    uint32_t key = 0;                                // 0xRRGGBB
    Pixels argb;                                     // premultiplied, key pixels cleared
    // Runs of visible pixels: start, length, and whether every pixel of the
    // run is fully opaque (then it is copied, else blended). Row y's runs are
    // runs[row_runs[y]] up to runs[row_runs[y + 1]].
    struct Run { int x, len; bool solid; };
    std::vector<Run> runs;
    std::vector<uint32_t> row_runs;
};

// A list keeps its pictures packed and unpacks them when asked to, ahead of
// their use: loading a list costs little more than reading its file, and
// its pictures are unpacked while the game shows what it shows meanwhile
// (the title, the loading card). On the desktop worker threads unpack them;
// a page has one thread and unpacks them in the time each frame leaves
// after its ticks (unpack_waiting_pictures). A picture drawn before its
// turn is unpacked then, on the game's thread, or waited for when a worker
// has it in hand: what is drawn never depends on how far the unpacking has
// got, only how soon a frame is ready. Pictures never asked for nor drawn
// take no room.
class PictureList {
public:
    explicit PictureList(std::string name);
    ~PictureList();
    // Replaces the whole content with the list file (game name, e.g.
    // "data\al1.dat") and queues its pictures for unpacking. Throws
    // plat::Error naming the file. Every item's size
    // is checked here; damaged pixels are found when they are unpacked. In
    // a language with its own list of that name (data/LANG/NAME.dat, only
    // the pictures with words), its pictures take the place of the Czech
    // ones of the same name; one the Czech list lacks is refused.
    void load(const std::string& game_file);
    // The same from the bytes of the Czech list (`path` names it in
    // messages) and, when not null, of a language's list over it (`own`).
    // A picture of one name twice in a list, and a language's picture of
    // another size than the Czech one, are refused naming the file and the
    // picture.
    void load_bytes(const std::vector<uint8_t>& shipped, const std::string& path,
                    const std::vector<uint8_t>* language, const std::string& own);
    // Queues every picture of the list for unpacking, in list order (a
    // list puts the pictures of its first view first), or the one named
    // (nothing when the list lacks it). Queued twice, unpacked once.
    void unpack_soon();
    void unpack_soon(const std::string& name);
    // Reads a list file that a later load() of the same file (in the same
    // language) takes instead of reading it again, and queues the pictures
    // named (its first view; every one when none is named). One list read
    // ahead at a time: another one replaces it. A file that cannot be read
    // is not kept, so load() meets its fault as it would have.
    void read_ahead(const std::string& game_file, const std::vector<std::string>& first_view);
    // Throws plat::Error "Image 'NAME' not found in FILE" when the list lacks
    // it, or naming the file and the picture when its pixels are damaged.
    const Picture& find(const std::string& name) const;
    bool has(const std::string& name) const { return index_.count(name) != 0; }
    size_t size() const { return items_.size(); }
    const Picture& item(size_t i) const;
    const std::string& name() const { return name_; }
    // Pictures unpacked so far.
    size_t unpacked() const;
    // Unpacks what is left of the list now, helping the workers (a run
    // started straight in a level has no loading card to cover it).
    void unpack_all() const;

    // Top-left at (x, y), clipped at the surface edges.
    void draw(const std::string& pic, int x, int y) const;
    // Scaled to |w| x h (a negative w mirrors left-right), the picture point
    // (rx*|w|, ry*h) placed at (x, y), turned clockwise by angle/256 of a
    // full turn about it, at the given opacity 0..255.
    void draw_turned(const std::string& pic, int x, int y, int w, int h, double rx, double ry,
                     int angle, int alpha) const;

    // An item as it waits to be unpacked; shared with the unpacking queue,
    // so a list loaded anew while a worker unpacks one of its old pictures
    // leaves that picture to the worker, which drops it.
    struct Entry;
    struct Contents;

private:
    // Puts read contents in place of the list's own.
    void take(std::unique_ptr<Contents> c);
    const Entry& entry(const std::string& name) const;
    const Picture& unpack(const Entry& e) const;

    std::string name_;
    std::string file_;           // the file last loaded, for messages
    std::string language_file_;  // the language's list taken over it, if any
    std::vector<std::shared_ptr<Entry>> items_;
    std::unordered_map<std::string, size_t> index_;
    std::unique_ptr<Contents> ahead_;  // read ahead, for the next load()
    uint64_t generation_ = 0;          // the number of the load in place (smooth motion's matching)
};

// Where there are no worker threads (a page), unpacks queued pictures until
// the time given (plat::milliseconds()), then readies the text
// (ready_text_ahead); true when some still wait. Elsewhere the workers
// unpack them and this returns false at once.
bool unpack_waiting_pictures(uint64_t until_ms);
// The time between two ticks, as a window run spends it: until the time
// given, the workers are waited for while they unpack what is queued (a
// desktop's loop sleeps meanwhile), or, in a page, the queue is worked here.
// True when some pictures still wait. For the benchmark, whose ticks would
// otherwise come back to back, a third of a millisecond apart.
bool idle_for_pictures(uint64_t until_ms);
// Drops what still waits to be unpacked; the workers rest after the picture
// in hand. At the program's end.
void stop_unpacking_pictures();

// Builds a picture from straight (not premultiplied) RGBA8 pixels; used for
// text and by tests.
std::unique_ptr<Picture> make_picture(std::string name, int w, int h, const uint8_t* rgba,
                                      bool transparent, uint32_t key);
// Fills in the runs of a picture whose pixels are set.
void find_runs(Picture& p);
// What is wrong with a list item's picture header ("" when nothing): too
// short, a size out of range, or packed pixels of another size. Checked
// before anything is unpacked.
std::string picture_header_problem(const std::vector<uint8_t>& data);
// Unpacks one list item. Throws plat::Error naming `path` and the picture.
std::unique_ptr<Picture> decode_picture(const ListItem& item, const std::string& path);

// Into the back surface, or the surface given (smooth motion's frames).
struct Surface;
Surface& back_surface();
void blit(const Picture& p, int x, int y, Surface& into = back_surface());
void blit_turned(const Picture& p, int x, int y, int w, int h, double rx, double ry, int angle,
                 int alpha, Surface& into = back_surface());
// A rectangle as the canvas draws it: covers x1..x2-1, y1..y2-1 (x1 < x2,
// y1 < y2), a one-pixel black edge, filled with `color` when solid.
void draw_rectangle(Surface& into, int x1, int y1, int x2, int y2, bool solid, uint32_t color);

}  // namespace plat
