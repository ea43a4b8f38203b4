// Level 5, the shaft: devils hovering on both sides of the lift, and the
// fireball each of them throws.
#include "levels/creatures.h"
#include "levels/levels.h"

using namespace creature;

namespace {

// side +1: the right-hand devils (records 0-2), -1: the left-hand ones (3-5).
void update_devils(int first, int side) {
    static const char* const right[4] = {"cert1p", "cert2p", "cert3p", "cert_palp"};
    static const char* const left[4] = {"cert1l", "cert2l", "cert3l", "cert_pall"};
    const char* const* pics = side > 0 ? right : left;
    for (int i = first; i < first + 3; ++i) {
        actor& d = game.creatures[i];  // dead or alive: a dead one falls on
        if (d.aux == 0) {
            if (d.phase >= 1 && d.phase <= 5) alien.draw(pics[0], d.x, d.y + 3);
            if (d.phase >= 6 && d.phase <= 10) alien.draw(pics[1], d.x, d.y + 8);
            if (d.phase >= 11 && d.phase <= 15) alien.draw(pics[2], d.x, d.y - 4);
            if (d.phase >= 16 && d.phase <= 20) alien.draw(pics[1], d.x, d.y + 5);
        }
        // Hover at the soldier's height.
        if (d.y > game.soldier_y - 60) d.y -= d.dy;
        if (d.y < game.soldier_y - 60) d.y += d.dy;
        // Patrol a strip of the screen.
        if (side > 0) {
            if (d.x > 900) d.dx = -d.dx;
            if (d.x < 700) d.dx = d.dx < 0 ? -d.dx : d.dx;
        } else {
            if (d.x > 300) d.dx = -2;
            if (d.x < 50) d.dx = 2;
        }
        d.x += d.dx;
        if (d.aux > 0) {
            --d.aux;
            alien.draw(pics[3], d.x, d.y);
        }
        actor& ball = game.objects[i];
        if (ball.done && game_random(100) == 50 && d.y > 70 && alive(d)) {
            if (d.y < game.soldier_y - 80) ball.dy = 10;
            else if (d.y > game.soldier_y + 80) ball.dy = -10;
            ball.x = d.x + 10;
            ball.y = d.y + 25;
            ball.done = false;
            d.aux = 20;  // the firing picture for the next 20 frames
        }
        ++d.phase;
        if (d.phase > 20) d.phase = 1;
        // Deferred hits; each frame of the splash knocks the devil 10 px.
        if (splash_step(d)) d.y -= 10 * side;
        if (d.hit_frame == 5) d.damage += game.shot_damage;
        if (shot_step(d, true)) dily.play(7);
        hold_hit_frame(d);
        if (!alive(d)) {
            d.y += 20;
            if (d.y > 800) {
                d.y = -100;
                d.dy = 2 + game_random(5);
                d.dx = 3 + game_random(5);
                d.damage = 0;
                d.hit_points = 3;
            }
        }
    }
}

// side +1: fireballs of the right-hand devils, flying left; -1 the others.
void update_fireballs(int first, int side) {
    for (int i = first; i < first + 3; ++i) {
        actor& ball = game.objects[i];
        if (!ball.done) {
            ball.x -= 10 * side;
            ball.y += ball.dy;
            zbrane.draw("ohen_strela1", ball.x, ball.y);
        }
        // Tested in flight or not; a parked fireball is above the screen.
        if (near_soldier(ball.x, ball.y, 30, 60)) {
            game.soldier_x -= 30 * side;  // knocked the way it flies, and up
            game.soldier_y -= 40;
            ball.x = 2000;  // spent: parked just below
            hurt(10);
        }
        if (ball.x >= 1000 || ball.x <= 0) {
            ball.dy = 0;
            ball.x = 600;
            ball.y = -100;
            ball.done = true;
        }
    }
}

}  // namespace

void update_devils_right() { update_devils(0, 1); }
void update_devils_left() { update_devils(3, -1); }
void update_fireballs_right() { update_fireballs(0, 1); }
void update_fireballs_left() { update_fireballs(3, -1); }
