// The rules every creature kind shares: counting the soldier's shot hits,
// hurting the soldier, and the boxes the kinds test him in.
#pragma once
#include <initializer_list>

#include "state/data.h"

namespace creature {

inline bool alive(const actor& a) { return a.damage < a.hit_points; }

// Counting step 1: the hit frame advances, and the splash shows at
// (x, y + 20) while the frame before was 0..12. True when it showed.
bool splash_step(actor& a);

// Counting steps 3 and 4: the shot test is always asked (it uses up the
// bullet even in the cooldown); the hit counts only above frame 10, and for
// the deferred kinds only left of x 1010. A counted hit sets the hit frame
// to 0; the immediate kinds also take the damage and recoil 40 px.
bool shot_step(actor& a, bool deferred);

// The immediate kinds: splash, shot test, damage at once.
bool count_hits_immediate(actor& a);
// The deferred kinds: splash, the damage five frames after the hit (with the
// weapon selected then), shot test.
bool count_hits_deferred(actor& a);

inline void hold_hit_frame(actor& a) {
    if (a.hit_frame > 50) a.hit_frame = 50;
}

// The soldier loses `amount`; his own splash starts only when the last one
// is over, so a new hurt never cuts into a running splash.
void hurt(int32_t amount);

// soldier_x - a < x < soldier_x + a and soldier_y - b < y < soldier_y + b.
inline bool near_soldier(int32_t x, int32_t y, int32_t a, int32_t b) {
    return game.soldier_x - a < x && x < game.soldier_x + a && game.soldier_y - b < y &&
           y < game.soldier_y + b;
}

// The picture of an animation phase: phases 1..width show the first name,
// the next `width` phases the second, and so on; any other phase shows
// nothing (nullptr).
inline const char* by_phase(int32_t phase, int32_t width, std::initializer_list<const char*> names) {
    if (phase < 1 || phase > width * int32_t(names.size())) return nullptr;
    return names.begin()[(phase - 1) / width];
}

// Draws a picture of the level's list unless it is nullptr.
void draw_alien(const char* pic, int32_t x, int32_t y);

// A step of `speed` towards `target`: first back if the target is lower,
// then, with the new value, forward if it is higher.
inline void step_towards(int32_t& v, int32_t target, int32_t speed) {
    if (target < v) v -= speed;
    if (target > v) v += speed;
}

}  // namespace creature
