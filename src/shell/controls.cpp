// Mouse handlers. Handlers run between ticks and only change
// variables and start or stop sounds.
#include "levels/levels.h"
#include "platform/input.h"
#include "shell/shell.h"
#include "state/data.h"

void mouse_move(int x, int y) {
    if (settings_shown()) {
        settings_mouse_move(x, y);
        return;
    }
    if (game.in_menu) {
        game.menu_mouse_x = x;
        game.menu_mouse_y = y;
        return;
    }
    if (game.weapon == 5) {
        game.aim = 0;  // the launcher is not aimed, and the pointer is left alone
        return;
    }
    // Each event moves the aim by 2 whatever the distance; equal y counts as up.
    if (y > game.last_mouse_y) game.aim += 2;
    else game.aim -= 2;
    game.last_mouse_y = y;
    if (game.aim > 20) game.aim = 20;
    if (game.aim < -40) game.aim = -40;
    // Keep the hidden pointer off the top and bottom so the aim can move forever.
    if (y > 500) plat::move_pointer(x, 10);
    if (y < 10) plat::move_pointer(x, 400);
}

void down(int button, int x, int y) {
    if (settings_shown()) {
        settings_press(button, x, y);
        return;
    }
    if (game.in_menu) {
        if (over_settings_control(game.menu_mouse_x, game.menu_mouse_y)) {
            open_settings(false);
            return;
        }
        const int k = game.menu_choice;
        if (k == 1 || (k >= 2 && k <= 6 && game.levels_open > k - 1)) {
            game.in_menu = false;
            game.key_delay = 20;
            call_loader(k);
        }
        return;
    }
    if (game.game_won && game.level == 6) {
        game.trigger_held = false;  // no firing after the rescue
        return;
    }
    game.trigger_held = false;
    if (button == 1) {  // jump
        game.fall_speed = 0.0f;
        if (game.on_ground) {
            game.jump_phase = 0;
            DXWaveList1.play(0);
        }
        game.on_ground = false;
    }
    if (button != 0 || game.soldier_dead) return;
    game.fall_speed = 0.0f;
    switch (game.weapon) {
        case 1:
            if (game.fire_delay > 30 && game.ammo_shotgun > 0) {
                DXWaveList1.play(1);
                game.trigger_held = true;
                game.fire_delay = 0;
                game.muzzle_flash = true;
                game.shot_armed = true;
            }
            break;
        case 2:
        case 3:
        case 4: {
            const int ammo = game.weapon == 2 ? game.ammo_rifle : game.weapon == 3 ? game.ammo_smg : game.ammo_mg;
            if (ammo > 0) {
                if (game.weapon == 3) DXWaveList1.play(3);
                if (game.weapon == 4) DXWaveList1.play(4);
                game.trigger_held = true;
                game.muzzle_flash = true;
                game.fire_tick = 5;
                game.shot_armed = true;
            }
            break;
        }
        case 5:
            if (game.ammo_rpg > 0 && (game.rocket_x < 0 || game.rocket_x > 1020)) {
                DXWaveList1.play(5);
                game.rocket_x = game.soldier_x + 30 * game.facing;
                game.rocket_y = game.soldier_y - 25;
                game.rocket_dir = game.facing;
                --game.ammo_rpg;
                game.trigger_held = true;
                game.muzzle_flash = true;
                game.fire_delay = 0;
                game.shot_armed = true;
                game.fire_tick = 2;
            }
            break;
        default: break;
    }
}

void up(int button, int, int) {
    game.trigger_frames = 0;
    if (button == 0) {
        game.trigger_held = false;
        DXWaveList1.stop(3);
        // In level 2 the helicopter's gun plays the same loop and keeps sounding.
        if (game.level != 2) DXWaveList1.stop(4);
    }
}

void wheel(int delta) {
    if (settings_shown()) {
        settings_wheel(delta);
        return;
    }
    if (game.game_won && game.level == 6) return;
    if (delta > 0 && game.weapon < game.weapons_owned) {
        game.trigger_held = false;
        DXWaveList1.play(7);
        ++game.weapon;
    }
    if (delta < 0 && game.weapon > 1) {
        game.trigger_held = false;
        DXWaveList1.play(7);
        --game.weapon;
    }
}

void focus_lost() {
    // Only play pauses: the title, the menu, the prompts and the loading
    // screen wait for the player anyway.
    if (game.title_screen || game.in_menu || game.quit_prompt || game.paused || game.loading_frames > 0) return;
    game.paused = true;
}
