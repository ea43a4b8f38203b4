// Level 2, the settlement: the runners' endless loop, and the helicopter
// that patrols, shoots the door down in three stages and flies off.
#include "levels/creatures.h"
#include "levels/levels.h"

using namespace creature;

void update_runners() {
    if (game.level2_frames < 200) {
        ++game.level2_frames;
        if (game.level2_frames == 190) dily.play(1);  // their chatter
    }
    if (game.world_x < -600) game.level2_active = true;
    if (game.world_x < -4800) dily.stop(1);
    if (!game.level2_active) return;  // nothing moves until the world has scrolled

    for (actor& r : game.creatures) {
        if (alive(r) && r.x < 2000) {
            if (r.dx > 0) draw_alien(by_phase(r.phase, 3, {"al1p", "al2p", "al3p", "al4p"}), r.x, r.y);
            if (r.dx < 0) draw_alien(by_phase(r.phase, 3, {"al1l", "al2l", "al3l", "al4l"}), r.x, r.y);
            // On the ground lane a runner shifts with the world; on the top
            // lane it runs at double speed and ignores the scroll.
            if (r.y < 50) r.x = r.x - r.dx - game.scroll_step;
            r.x = r.x - r.dx + game.scroll_step;
            if (r.x < -50) {  // into the top lane, running the other way
                r.dx = -r.dx;
                r.x = -40;
                r.y = 20;
                r.hit_frame = 100;
            }
            if (r.x > 1020 && game.world_x > -4500) {  // down to the ground lane
                r.dx = r.dx < 0 ? -r.dx : r.dx;
                r.x = 1010;
                r.y = 630;
            }
            if (r.x > 2000) r.x = 2000;  // near the end they run off for good
            ++r.phase;
            if (r.phase > 12) r.phase = 1;
            if (count_hits_deferred(r)) DXWaveList1.play(9);
            if (near_soldier(r.x, r.y, 30, 60)) hurt(2);
            hold_hit_frame(r);
        }
        if (!alive(r)) {  // back at once through the left edge
            r.x = -60;
            r.damage = 0;
            r.hit_points = 2;
        }
    }
}

namespace {
void apply_heli_volume() {
    if (game.heli_sound_volume < -3000) game.heli_sound_volume = -3000;
    if (game.heli_sound_volume > 0) game.heli_sound_volume = 0;
    dily.set_volume(0, game.heli_sound_volume);
}
}  // namespace

void update_helicopter() {
    actor& h = game.helicopter[0];
    if (game.heli_sound_frames == 5) dily.play(0);
    if (game.heli_sound_frames <= 6) {
        ++game.heli_sound_frames;
        game.heli_sound_volume = -2000;
        dily.set_volume(0, game.heli_sound_volume);
    }
    draw_alien(by_phase(h.phase, 2, {"vrt1", "vrt2", "vrt3"}), h.x, h.y);
    ++h.phase;
    if (h.phase > 6) h.phase = 1;
    if (h.damage < 290 && game.heli_sound_volume < 0) game.heli_sound_volume += 25;  // fade in
    apply_heli_volume();

    if (game.world_x > -5000) {  // patrol
        h.y += h.dy;
        if (h.y > 400) h.dy = -3;
        if (h.y < 0) h.dy = 3;
        h.x += h.dx;
        if (h.x > 600) h.dx = -2;
        if (h.x < 200) h.dx = 2;
    }
    if (game.world_x >= -5040) return;  // hovering until the door is in view
    if (h.damage >= 300) return;

    if (game.soldier_x > 600 && h.damage > 5 && h.damage < 280) {  // out of the line of fire!
        zelvan.draw("uhni", 350, 200);
        if (game.hurt_frame > 12) game.hurt_frame = 0;
        game.health -= 2;
    }
    // Into the firing position.
    if (h.y > 500) h.y -= 3;
    if (h.y < 480) h.y += 3;
    if (h.x < 400) h.x += 1;
    if (h.x > 420) h.x -= 1;
    // The fire cycle lives in the section slot: it fires in cycles 1 and 2.
    if ((h.section == 1 || h.section == 2) && h.y >= 480 && h.x >= 400) {
        alien.draw("ohen_vrt", h.x + 210, h.y + 112);
        if (game.explosion_frame > 10) {
            game.explosion_frame = 1;
            game.explosion_x = 880;
            game.explosion_y = h.y + 60;
        }
        ++h.damage;
    }
    if (h.damage == 2) DXWaveList1.play(4);  // its gun
    if (h.damage < 100) alien.draw("dvere1", 930, 530);
    else if (h.damage < 200) alien.draw("dvere2", 930, 530);
    else if (h.damage < 290) alien.draw("dvere3", 930, 530);
    if (h.damage == 101 || h.damage == 201 || h.damage == 290) DXWaveList1.play(8);
    ++h.section;
    if (h.section > 3) h.section = 0;
    if (h.damage <= 295) return;

    // The door is gone: it climbs away while its sound fades.
    DXWaveList1.stop(4);
    game.heli_sound_volume -= 5;
    if (game.heli_sound_volume < -1200 && h.damage > 290) dily.stop(0);
    if (h.y > 30) h.y -= 6;
    if (h.y < 300 && game.soldier_x < 1300) h.x += 8;
}
