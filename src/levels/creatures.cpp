/*
 * Advances a creature's hit counter and applies shots to it. A counted hit sets hit_frame to 0,
 * and the following splash_step calls draw frames 1 to 13.
 */
#include "levels/creatures.h"

#include "state/combat.h"

namespace creature {

bool splash_step(actor& a) {
    const int32_t before = a.hit_frame;
    ++a.hit_frame;
    if (before < 0 || before > 12) return false;
    draw_hit_splash(a.x, a.y + 20, a.hit_frame);
    return true;
}

bool shot_step(actor& a, bool deferred) {
    const bool hit = shot_hit_test(a.x, a.y);
    if (!hit || a.hit_frame <= 10 || (deferred && a.x >= 1010)) return false;
    a.hit_frame = 0;
    if (!deferred) {
        a.damage += game.shot_damage;
        a.dy = 40;
    }
    return true;
}

bool count_hits_immediate(actor& a) {
    splash_step(a);
    return shot_step(a, false);
}

bool count_hits_deferred(actor& a) {
    splash_step(a);
    // Equality makes each hit hurt once: from 0, the fifth later call reaches 5, still inside
    // shot_step's cooldown.
    if (a.hit_frame == 5) a.damage += game.shot_damage;
    return shot_step(a, true);
}

void draw_alien(const char* pic, int32_t x, int32_t y) {
    if (pic) alien.draw(pic, x, y);
}

void hurt(int32_t amount) {
    game.health -= amount;
    if (game.hurt_frame > 12) game.hurt_frame = 0;
}

}  // namespace creature
