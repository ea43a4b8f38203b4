// Level 1, the jungle: throwers and their coconuts, crawlers and wasps. Each
// kind lives on the flip screen (section) it was placed in.
#include "levels/creatures.h"
#include "levels/levels.h"
#include "state/combat.h"

using namespace creature;

void update_throwers() {
    for (int i = 0; i < 6; ++i) {
        actor& c = game.creatures[i];
        if (c.section != game.section) continue;  // frozen on another screen
        if (alive(c)) {
            const int32_t p = c.phase;
            const char* pic = p >= 1 && p <= 20    ? "al1"
                              : p >= 21 && p <= 30 ? "al2"
                              : p >= 31 && p <= 36 ? "al3"
                              : p >= 37 && p <= 50 ? "al4"
                                                   : nullptr;
            draw_alien(pic, c.x, c.y - c.dy);
            if (c.phase == 37) {  // the throw
                actor& nut = game.objects[i];
                nut.x = c.x - 10;
                nut.y = c.y + 25;
                nut.done = false;
            }
            ++c.phase;
            if (c.phase > 50) alien.draw("al1", c.x, c.y);  // resting, without the recoil
            if (c.dy > 0) c.dy -= 4;
            if (c.phase > 100) c.phase = 100;
            splash_step(c);
            if (c.hit_frame == 1) dily.play(2);  // the cry comes a frame after the hit
            shot_step(c, false);
            if (touches_soldier(c.x, c.y)) game.soldier_dead = true;  // whatever his health
            hold_hit_frame(c);
        }
        if (!alive(c) && c.aux < 100) {
            ++c.aux;
            alien.draw("al_mrtvy", c.x, c.y);
        }
    }
}

void update_coconuts() {
    for (int i = 0; i < 6; ++i) {
        actor& nut = game.objects[i];
        if (!nut.done) {
            nut.x -= 14;
            nut.y += 3;
        }
        // Tested in flight or not: a parked coconut sits far above him.
        if (near_soldier(nut.x, nut.y, 30, 60)) {
            game.health -= 40;
            nut.x = -50;
            game.soldier_y -= 40;  // knocked up; later coconuts see him there
            if (game.hurt_frame > 12) game.hurt_frame = 0;
        }
        if (nut.x >= 1000 || nut.x <= 0) {
            nut.x = 600;
            nut.y = -100;
            nut.done = true;
            game.creatures[i].phase = 1;  // its thrower winds up again
        }
        if (!nut.done)
            alien.draw_turned("kokos", nut.x, nut.y, 18, 18, 0.5, 0.5, game.coconut_spin, 255);
    }
    game.coconut_spin = uint8_t(game.coconut_spin + 10);  // all six spin in step
}

void update_crawlers() {
    for (actor& c : game.crawlers) {
        if (c.section != game.section) continue;
        if (alive(c)) {
            draw_alien(by_phase(c.phase, 5, {"mas1", "mas2", "mas3", "mas2"}), c.x, c.y - c.dy);
            ++c.phase;
            if (game.soldier_y < c.y - 50) {
                c.phase = 1;  // he is well above: it waits
            } else {
                step_towards(c.x, game.soldier_x, 2);
            }
            if (c.phase > 20) c.phase = 1;
            if (c.dy > 0) c.dy -= 5;
            if (count_hits_immediate(c)) dily.play(1);
            if (near_soldier(c.x, c.y, 30, 60)) {  // it bursts on him
                c.y -= 20;
                game.soldier_x -= 20;
                c.damage = 100;
                hurt(50);
            }
            hold_hit_frame(c);
        }
        if (!alive(c) && c.aux < 100) {
            ++c.aux;
            alien.draw("masmrtva", c.x, c.y);
        }
    }
}

void update_wasps() {
    for (actor& w : game.flyers) {
        if (w.section != game.section) continue;
        if (alive(w)) {
            draw_alien(by_phase(w.phase, 2, {"vos1", "vos2"}), w.x, w.y - w.dy);
            ++w.phase;
            step_towards(w.x, game.soldier_x, w.aux);
            step_towards(w.y, game.soldier_y, w.aux);
            if (w.phase > 4) w.phase = 1;
            if (w.dy > 0) w.dy -= 5;
            count_hits_immediate(w);
            if (near_soldier(w.x, w.y, 30, 60)) {  // it stings once and dies
                w.y -= 20;
                game.soldier_x -= 20;
                w.damage = 100;
                hurt(5);
            }
            hold_hit_frame(w);
        }
        if (!alive(w)) {
            alien.draw("vosmrtva", w.x, w.y);
            w.y += 10;
        }
        if (w.y > 800) {  // the swarm never ends
            w.done = false;
            w.x = 380;
            w.y = 50;
            w.section = 6;
            w.hit_points = 10;
            w.hit_frame = 100;
            w.damage = 0;
        }
    }
}
