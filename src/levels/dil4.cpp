// Level 4: the crates he stands on, the lever at the far end, the elevator
// that carries him out, and the biters.
#include "levels/creatures.h"
#include "levels/levels.h"

using namespace creature;

void update_crates() {
    for (actor& crate : game.objects) {
        alien.draw("bedna", game.world_x + crate.x, crate.y);
        // Over its 100-pixel span he stands on it, whatever his height.
        if (game.world_x + crate.x < game.soldier_x && game.soldier_x < game.world_x + crate.x + 101) {
            game.soldier_y = crate.y - 35;
            game.fall_speed = 0.0f;
        }
    }
}

void update_elevator() {
    if (game.lever_on && game.elevator_y < 445 && !game.elevator_down) ++game.elevator_y;
    if (game.elevator_y >= 445) game.elevator_down = true;
    alien.draw("vytah", game.elevator_x, game.elevator_y);
    if (game.elevator_down && game.elevator_x < game.soldier_x && game.soldier_x < game.elevator_x + 200) {
        game.soldier_y = game.elevator_y + 85;
        game.fall_speed = 0.0f;
        game.riding_elevator = true;
    }
    if (game.riding_elevator && game.elevator_y > -500) {  // up and out, carrying him
        game.soldier_y = game.elevator_y + 85;
        game.fall_speed = 0.0f;
        --game.elevator_y;
        if (game.soldier_x < game.elevator_x) game.soldier_x = game.elevator_x;
    }
}

void update_lever() {
    // Thrown by walking up to it.
    if (game.world_x < -5000 && game.soldier_x > 750) {
        if (!game.lever_sound_played) dily.play(3);
        game.lever_sound_played = true;
        game.lever_on = true;
    }
    alien.draw(game.lever_on ? "paka_o" : "paka_z", game.world_x + 5750, 390);
}

void update_biters() {
    if (game.creatures_held) return;  // until the world has scrolled 300 px
    for (int i = 0; i < 3; ++i) {
        actor& b = game.creatures[i];  // dead or alive: a dead one falls on
        if (b.dx > 0 && b.phase >= 1 && b.phase <= 3) alien.draw("al1l", b.x, b.y);
        // Record 0's phase decides the growl in every record's turn.
        if (game.creatures[0].phase == 1) dily.play(6);
        if (b.dx > 0) {
            if (b.phase >= 4 && b.phase <= 6) alien.draw("al2l", b.x, b.y);
            if (b.phase >= 7 && b.phase <= 9) alien.draw("al3l", b.x, b.y);
        }
        if (game.soldier_x > b.x) b.x += b.dx;
        if (game.soldier_x < b.x) b.x -= b.dx;
        if (b.y < 510) b.y += 5;
        ++b.phase;
        if (b.phase > 9) b.phase = 1;
        if (count_hits_deferred(b)) dily.play(1);
        if (game.soldier_x - 160 < b.x && b.x < game.soldier_x && b.y < game.soldier_y - 30) {
            hurt(3);
            if (b.y >= 500 && alive(b)) b.y -= b.dy;  // a jump; it sinks back 5 px a frame
        }
        hold_hit_frame(b);
        if (!alive(b)) {
            b.y += 20;
            if (b.y > 800) {
                b.y = 500;
                b.x = game_random(2) == 1 ? 1100 : -800;
                b.damage = 0;
                b.hit_points = 6;
                b.dx = 6 + game_random(2);
            }
        }
    }
}
