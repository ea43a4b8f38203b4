// Smooth motion: the frames between two ticks, drawn by the renderer from
// the two ticks' drawing lists alone. Every picture, text, rectangle and
// fill a tick draws is noted (when asked to); the draws of the newer tick
// are matched with those of the older one, and a frame at a fraction of the
// way between them draws the newer tick's draws with the matched ones'
// positions taken between their two positions. Nothing here is seen by the
// rules: it only changes what the window shows between two ticks.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "display.h"

namespace plat {

struct Picture;

// One drawing operation of a tick, as it can be drawn again.
struct Draw {
    enum Kind : uint8_t { Plain, Turned, Text, Rect, Fill } kind = Plain;
    // Plain, Turned: the picture list, the number of its load (a list loaded
    // anew is another list) and the picture's index in it.
    const void* list = nullptr;
    uint64_t generation = 0;
    int index = -1;
    // What is drawn; null for a plain draw out of view whose picture is not
    // unpacked (never drawn again then).
    const Picture* pic = nullptr;
    std::shared_ptr<const Picture> text;  // a text's picture, kept while needed
    int x = 0, y = 0;    // Plain, Text: top-left; Turned: the reference point; Rect: a corner
    int x2 = 0, y2 = 0;  // Rect: the other corner (x < x2, y < y2)
    int w = 0, h = 0;    // Plain: the picture's size; Turned: the drawn size (w < 0 mirrors)
    int angle = 0, alpha = 255;  // Turned
    double rx = 0, ry = 0;       // Turned
    uint32_t color = 0;          // Rect: the brush; Fill
    bool solid = false;          // Rect: filled with the brush
};
using DrawList = std::vector<Draw>;

// A draw that moved farther than this in one tick (either way, in pixels)
// jumped (a flip-screen change, a teleport, another creature of the same
// picture): it is drawn where the newer tick put it.
constexpr int motion_jump = 96;

// For each draw of `newer`, the index of the draw of `older` it continues,
// or -1. A draw continues one of the same kind and picture (list and index),
// or, failing that, of the same list and size (an animation's next picture);
// a rectangle one of the same brush; a text the same text. Among several,
// the nearest, then the one in the same order; never one farther than
// motion_jump. A fill is never matched.
std::vector<int> match_draws(const DrawList& older, const DrawList& newer);

// The newer draws at fraction t of the way from the older tick (0) to the
// newer (1): a matched draw's position (and a rectangle's corners, a turned
// picture's angle when it turned little, its opacity) between the two,
// rounded; everything else as in the newer tick.
DrawList draws_between(const DrawList& older, const DrawList& newer, const std::vector<int>& match, double t);

// Draws the list into a surface, as the game drew it into the back surface.
void replay_draws(const DrawList& list, Surface& into);

// The draws noted since the last take, when noting is on (smooth motion in
// a window). `whole` turns false when the list cannot stand for the frame:
// a picture list was loaded anew while its pictures were noted.
struct DrawNotes {
    bool on = false;
    bool whole = true;
    DrawList list;
};
DrawNotes& draw_notes();

}  // namespace plat
