// The soldier: his drawing (with the weapon cadence that spends ammunition),
// his movement, and the terrain probes that carry and stop him.
#include "state/soldier.h"

#include <cmath>

#include "platform/input.h"
#include "state/combat.h"
#include "state/data.h"

namespace {

// Body and launcher: centred on the soldier's point, never turned.
void draw_body(plat::PictureList& list, const char* pic) {
    list.draw_turned(pic, game.soldier_x, game.soldier_y, 120 * game.facing, 120, 0.5, 0.5, 0, 255);
}

// Hand weapons and their flashes turn about the middle of their left edge,
// 20 px behind the centre and 5 px below it.
void draw_hand_weapon(const char* pic) {
    zbrane.draw_turned(pic, game.soldier_x - 20 * game.facing, game.soldier_y + 5, 90 * game.facing,
                       60, 0.0, 0.5, game.aim * game.facing, 255);
}

const char* const walk_pictures[4] = {"v1", "v2", "v3", "v4"};

}  // namespace

void draw_soldier() {
    if (game.game_won && game.level == 6) return;  // he has been rescued
    if (game.soldier_dead) {
        if (!game.death_sound_done) DXWaveList1.play(9);
        game.death_sound_done = true;
        draw_body(zelvan, "streva");
        return;
    }

    if (!game.standing) {
        draw_body(zelvan, walk_pictures[(game.walk_frame - 1) / 3 & 3]);
        if (game.jump_phase >= 20) {
            if (game.walk_frame == 4) DXWaveList1.play(0);  // footstep
            ++game.walk_frame;
            if (game.walk_frame > 12) game.walk_frame = 1;
        }
    } else {
        draw_body(zelvan, "stoji");
    }

    // Hand weapons. An empty magazine releases the trigger and the weapon is
    // drawn once more, without firing.
    for (;;) {
        if (game.weapon == 1) {
            game.fire_interval = 8;
            game.shot_damage = 30;
            draw_hand_weapon("brokovnice");
            // An empty shotgun never fires, even when a press made with another
            // weapon arrives here because key 1 was held.
            if (game.muzzle_flash && game.ammo_shotgun > 0) {
                draw_hand_weapon("vystrel1");
                --game.ammo_shotgun;
            }
        } else if (game.weapon == 2) {
            game.fire_interval = 14;
            game.shot_damage = 30;
            draw_hand_weapon("puska");
            if (game.trigger_held) {
                if (game.ammo_rifle < 1) {
                    game.trigger_held = false;
                    continue;
                }
                ++game.fire_tick;
                if (game.fire_tick == 1) {
                    --game.ammo_rifle;
                    DXWaveList1.play(2);
                    draw_hand_weapon("vystrel2");
                }
            }
            if (game.fire_tick > 8) game.fire_tick = 0;  // one tick every 9 frames
        } else if (game.weapon == 3) {
            game.fire_interval = 6;
            game.shot_damage = 5;
            draw_hand_weapon("samopal");
            if (game.trigger_held) {
                if (game.ammo_smg < 1) {
                    game.trigger_held = false;
                    DXWaveList1.stop(3);
                    DXWaveList1.stop(4);
                    continue;
                }
                ++game.fire_tick;
                if (game.fire_tick == 1) {
                    --game.ammo_smg;
                    draw_hand_weapon("vystrel3");
                }
                if (game.fire_tick > 3) game.fire_tick = 0;  // one tick every 4 frames
            }
        } else if (game.weapon == 4) {
            game.fire_interval = 4;
            game.shot_damage = 8;
            draw_hand_weapon("kulomet");
            if (game.trigger_held) {
                if (game.ammo_mg < 1) {
                    game.trigger_held = false;
                    DXWaveList1.stop(4);
                    continue;
                }
                ++game.fire_tick;
                if (game.fire_tick == 1) {
                    --game.ammo_mg;
                    draw_hand_weapon("vystrel4");
                }
                if (game.fire_tick > 3) game.fire_tick = 0;
            }
        }
        break;
    }

    // The head turns about the middle of its lower edge.
    zelvan.draw_turned("hlava", game.soldier_x - 20 * game.facing, game.soldier_y - 16,
                       38 * game.facing, 38, 0.5, 1.0, game.aim * game.facing, 255);
    draw_rocket();
    if (game.weapon == 5) {
        game.shot_damage = 100;
        draw_body(zbrane, "rpg");
    }
    if (game.weapon == 5 && game.muzzle_flash) {
        if (game.fire_tick == 1 || game.fire_tick == 2) draw_body(zbrane, "ohen_rpg");
        if (game.fire_tick > 0) --game.fire_tick;
    }
    game.muzzle_flash = false;
}

// ---- movement

void move_soldier() {
    const plat::Directions& dir = plat::directions();
    if (game.jump_phase < 30) {  // rising
        game.soldier_y -= 15;
        game.jump_phase += 3;
    }
    if (dir.up) {
        if (game.on_ground) game.jump_phase = 0;
        game.on_ground = false;
    }
    game.standing = true;
    // While firing he keeps his facing and walks backwards, except on level 5.
    const bool may_turn = !(game.trigger_held && game.level != 5);
    if (dir.right) {
        if (may_turn) game.facing = 1;
        if (!blocked_right()) {
            game.standing = false;
            game.soldier_x += 8;
        }
    }
    if (dir.left) {
        if (may_turn) game.facing = -1;
        if (!blocked_left()) {
            game.standing = false;
            game.soldier_x -= 8;
        }
    }
    if (plat::key_down(plat::vk_letter('p')) && game.key_delay == 0) {
        game.paused = true;
        game.key_delay = 20;
    }
    // Weapon keys: the change sound plays in every frame a key is held.
    if (plat::key_down(plat::vk_digit(1))) {
        DXWaveList1.play(7);
        game.weapon = 1;
    }
    for (int w = 2; w <= 5; ++w) {
        if (plat::key_down(plat::vk_digit(w)) && game.weapons_owned > w - 1) {
            DXWaveList1.play(7);
            game.weapon = w;
        }
    }
}

bool blocked_right() {
    return game.terrain_map.solid(game.soldier_x + 10, game.soldier_y + 10) ||
           game.terrain_map.solid(game.soldier_x + 10, game.soldier_y + 30);
}

bool blocked_left() {
    return game.terrain_map.solid(game.soldier_x - 10, game.soldier_y + 10) ||
           game.terrain_map.solid(game.soldier_x - 10, game.soldier_y + 30);
}

void ground_check() {
    game.on_ground = true;
    // The feet lie behind the centre, opposite to the facing.
    const bool foot1 = game.terrain_map.solid(game.soldier_x - 10 * game.facing, game.soldier_y + 40);
    const bool foot2 = game.terrain_map.solid(game.soldier_x - 20 * game.facing, game.soldier_y + 40);
    if (!foot1 && !foot2) {
        game.soldier_y += 8;
        game.on_ground = false;
        if (game.jump_phase >= 30) {
            // The speed is kept in single precision: after 30 accelerated frames
            // it holds 2.9999993 and the landing is safe; after 31, 3.0999992.
            game.soldier_y += int32_t(std::nearbyint(double(game.fall_speed)));
            game.fall_speed = float(double(game.fall_speed) + 0.1);
        }
    } else {
        if (game.fall_speed > 3.0) game.soldier_dead = true;  // the landing kills
        else game.fall_speed = 0.0f;
    }
}

void head_check() {
    if (game.terrain_map.solid(game.soldier_x - 10 * game.facing, game.soldier_y - 55) ||
        game.terrain_map.solid(game.soldier_x - 20 * game.facing, game.soldier_y - 55)) {
        game.jump_phase = 100;  // the rise stops
        game.on_ground = false;
    }
}
