// Level 3, the caves: the sliding door, the bats, the rushers of the last
// section and the grate that has to be shot away.
#include "levels/creatures.h"
#include "levels/levels.h"
#include "state/combat.h"

using namespace creature;

namespace {

// Pushed back from a door or the grate: health, the splash unless one is
// still showing, and a shove.
void knock_back(int32_t health, int32_t dx) {
    hurt(health);
    game.soldier_x += dx;
}

// One pixel every third frame; the counter starts at 3, so the first rise
// comes in the first frame the door may rise.
void door_rise_step() {
    actor& d = game.door[0];
    if (d.dy < 50) ++d.dy;
    if (d.dy > 3) {
        --d.y;
        d.dy = 1;
    }
}

void door_stops_at_top() {
    actor& d = game.door[0];
    if (d.y < -100) {
        d.y = -100;
        dily.stop(3);
    }
}

}  // namespace

void update_door() {
    actor& d = game.door[0];
    switch (game.section) {
        case 2:  // rises only while he waits left of x 400
            alien.draw("dvere1", d.x, d.y);
            if (d.dy < 50) ++d.dy;
            if (d.y > -200 && game.soldier_x < 400 && d.dy > 3) {
                if (!game.door_sound_on) dily.play(3);
                game.door_sound_on = true;
                --d.y;
                d.dy = 1;
            }
            if (game.soldier_x < 50 && d.y > -10) knock_back(10, 30);
            break;
        case 3:  // a shut door at the right edge
            dily.stop(3);
            game.door_sound_on = false;
            alien.draw("dvere1", 960, 150);
            if (game.soldier_x > 950) knock_back(10, -30);
            break;
        case 4:  // rises by itself
            alien.draw("dvere1", d.x, d.y);
            if (!game.door_sound_on) dily.play(3);
            game.door_sound_on = true;
            door_rise_step();
            door_stops_at_top();
            if (game.soldier_x > 950 && d.y > -10) knock_back(10, -30);
            break;
        case 5:  // the same door seen from the other side
            alien.draw("dvere1", -65, d.y);
            door_rise_step();
            door_stops_at_top();
            break;
        default: break;
    }
}

void update_bats() {
    for (int i = 0; i < 4; ++i) {
        actor& b = game.flyers[i];
        if (alive(b)) {
            draw_alien(by_phase(b.phase, 4, {"netopyr1", "netopyr2"}), b.x, b.y - b.dy);
            ++b.phase;
            if (game_random(100) == 50) dily.play(2);  // a squeak now and then
            step_towards(b.x, game.soldier_x, b.aux);
            b.y += b.aux;  // always sinking
            if (b.phase > 8) b.phase = 1;
            if (b.dy > 0) b.dy -= 5;
            if (count_hits_immediate(b)) dily.play(1);
            if (near_soldier(b.x, b.y, 10, 20)) {
                b.y -= 20;
                b.damage = 100;
                hurt(20);
            }
            hold_hit_frame(b);
        }
        if (!alive(b)) {
            alien.draw("netopyr3", b.x, b.y);
            b.y += 10;
        }
        if (b.y > 800) {
            b.done = false;
            b.x = game_random(900);
            b.y = -250;
            b.hit_points = 1;
            b.hit_frame = 100;
            b.damage = 0;
        }
    }
}

void update_rushers() {
    if (game.section == 5) {
        ++game.rush_frames;
        if (game.rush_frames > 100) game.rush_frames = 100;
    }
    if (game.rush_frames < 99) return;
    if (!game.rush_sound_played) {
        dily.play(4);
        game.rush_sound_played = true;
    }
    for (int i = 0; i < 3; ++i) {
        actor& r = game.creatures[i];  // dead or alive: a dead one falls on
        draw_alien(by_phase(r.phase, 3, {"al1l", "al2l", "al3l", "al4l"}), r.x, r.y);
        r.x += r.dx;
        if (r.x > game.soldier_x - 70) {  // it collapses at his feet
            r.damage = 100;
            r.hit_frame = 0;
        }
        if (r.x > 1020) {
            r.x = -600;
            r.y = 580;
        }
        ++r.phase;
        if (r.phase > 12) r.phase = 1;
        if (count_hits_deferred(r)) DXWaveList1.play(9);
        if (near_soldier(r.x, r.y, 30, 60)) hurt(2);
        if (!alive(r)) {
            r.y += 10;
            if (r.y > 900) {
                r.x = -600;
                r.damage = 0;
                r.hit_points = 2;
                r.y = 580;
            }
        }
    }
}

void update_bars() {
    if (game.section != 5 || game.bars_hits >= 20) return;  // gone after 20 hits
    if (game.soldier_x > game.bars_x) knock_back(5, -60);
    alien.draw("mrize", game.bars_x, game.bars_y);
    if (shot_hit_test(game.bars_x - 50, game.bars_y + 140)) {
        dily.play(5);
        game.bars_y -= 20;
        ++game.bars_hits;
    }
    if (game.bars_y < 425) game.bars_y += 4;  // sinking back to rest
}
