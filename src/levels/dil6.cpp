// Level 6, the snowfield: the wolves, the snow drift, and the ending: the
// switch, the blinking glow, the rescue helicopter with its rope and seat.
#include "levels/creatures.h"
#include "levels/levels.h"
#include "platform/display.h"

using namespace creature;

namespace {

// side +1: the wolves coming from the right (records 0-1), -1: from the left
// (records 2-3). Every move takes the scroll along, so they keep their place
// in the world.
void update_wolves(int first, int side) {
    static const char* const right[3] = {"vlk1p", "vlk2p", "vlk3p"};
    static const char* const left[3] = {"vlk1l", "vlk2l", "vlk3l"};
    const char* const* pics = side > 0 ? right : left;
    for (int i = first; i < first + 2; ++i) {
        actor& w = game.creatures[i];  // dead or alive: a dead one falls on
        if (w.phase >= 1 && w.phase <= 3) alien.draw(pics[0], w.x, w.y);
        if (side > 0 && (w.phase == 1 || w.phase == 7)) DXWaveList1.play(0);  // paws in the snow
        if (w.phase >= 4 && w.phase <= 6) {
            alien.draw(pics[1], w.x, w.y);
            w.y -= 6;  // a hop
        }
        if (w.phase >= 7 && w.phase <= 9) alien.draw(pics[2], w.x, w.y);
        const int32_t s = game.scroll_step;
        if (side > 0) {
            if (game.game_won) {
                w.x = w.x - w.dx + s;  // no more chasing: off to the left
            } else {
                if (game.soldier_x < w.x) w.x = w.x - w.dx + s;
                if (game.soldier_x > w.x) w.x = w.x + 2 * w.dx + s;
            }
        } else {
            if (game.game_won) {
                w.x = w.x + w.dx + s;
            } else {
                if (w.x + 170 < game.soldier_x) w.x = w.x + w.dx + s;
                if (w.x + 170 > game.soldier_x) w.x = w.x - 2 * w.dx + s;
            }
        }
        if (w.y < 580) w.y += 5;
        if (side > 0 && game.soldier_x - 30 < w.x && w.x < game.soldier_x + 10 && !game.game_won) {
            w.y -= 2;  // a spring to the left
            w.x -= 20;
        }
        if (w.y < 530) w.y = 530;
        ++w.phase;
        if (w.phase > 9) w.phase = 1;
        if (count_hits_deferred(w)) dily.play(2);
        const int32_t jaw = side > 0 ? w.x : w.x + 150;
        if (game.soldier_x - 160 < jaw && jaw < game.soldier_x && w.y < game.soldier_y - 30) hurt(2);
        hold_hit_frame(w);
        if (!alive(w)) {
            w.y += 30;
            if (w.y > 800) {
                w.y = 500;
                w.x = side > 0 ? 1600 : -1000;
                w.damage = 0;
                w.hit_points = 6;
                w.dx = 6 + game_random(side > 0 ? 2 : 6);
            }
        }
        // Brought back from far off the screen.
        if (side > 0 ? w.x < -300 : w.x > 1300) {
            w.dx = 5 + game_random(10);
            w.damage = 0;
            w.hit_points = 5;
            w.x = side > 0 ? 1100 + game_random(300) : -1100 + game_random(1000);
        }
    }
}

}  // namespace

void update_wolves_right() { update_wolves(0, 1); }
void update_wolves_left() { update_wolves(2, -1); }

void update_snow() {
    for (snowflake& f : game.snowflakes) {
        f.x -= f.speed;
        if (f.x < 0) f.x = 1200;
        alien.draw("vlocka", f.x, f.y);
    }
    if (game_random(200) == 50) dily.play(1);
}

void update_rescue() {
    actor& h = game.helicopter[0];
    // The switch is thrown by walking up to it.
    if (game.world_x < -5000 && game.soldier_x > 750) game.switch_on = true;
    alien.draw(game.switch_on ? "prep2" : "prep1", game.world_x + 5750, 550);
    if (!game.switch_on) return;

    // The glow: 10 frames of every 21, with a beep until the helicopter is heard.
    if (game.beacon_frame >= 1 && game.beacon_frame <= 10) alien.draw("zareni", 465, 96);
    if (game.beacon_frame == 1 && !game.heli_heard) dily.play(3);
    ++game.beacon_frame;
    if (game.beacon_frame > 20) game.beacon_frame = 0;
    if (h.y > -50 && !game.heli_heard) {
        game.heli_heard = true;
        dily.play(4);
    }
    // The seat hangs from where the helicopter was before this frame's move.
    game.seat_x = h.x + 135;
    game.seat_y = h.y + 125;
    draw_alien(by_phase(h.phase, 2, {"vrt1", "vrt2", "vrt3"}), h.x, h.y);
    ++h.phase;
    if (h.phase > 6) h.phase = 1;
    // It keeps its x + 150 over the soldier.
    if (h.x + 150 > game.soldier_x) --h.x;
    if (h.x + 150 < game.soldier_x) ++h.x;
    if (h.y < 200 && !game.game_won) ++h.y;  // coming down
    if (h.y > -200 && game.game_won && game.rope_length < 60) {  // flying off
        --h.y;
        h.x += 3;
    }
    if (h.x > 800 && game.game_won) game.in_menu = true;

    // The rope: a black line two pixels wide.
    plat::Canvas& c = plat::canvas();
    c.rectangle(h.x + 165, h.y + 130, h.x + 167, h.y + 130 + game.rope_length);
    c.release();
    if (game.rope_length < 250 && h.y > 195 && !game.game_won) ++game.rope_length;
    if (game.rope_length > 50 && game.game_won) --game.rope_length;
    alien.draw("sedacka", game.seat_x, game.seat_y + game.rope_length);
    if (game.game_won) {
        alien.draw("visi", game.seat_x, game.seat_y + game.rope_length + 60);
        if (!game.ending_music_started) plat::music_play();
        game.ending_music_started = true;
        // He travels with the seat, unhurt.
        game.fall_speed = 0.0f;
        game.health = 200;
        game.soldier_x = game.seat_x;
        game.soldier_y = game.seat_y + game.rope_length;
    }
    // Under the fully lowered seat: rescued.
    if (game.seat_x < game.soldier_x && game.soldier_x < game.seat_x + 50 && game.rope_length > 249) {
        game.game_won = true;
        game.trigger_held = false;
    }
}
