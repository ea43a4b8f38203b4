// Start-up and the frame loop ("hlavní", main: the game's main unit). The
// order of everything in one tick is here.
#include <cstdio>

#include "levels/levels.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/texts.h"
#include "shell/shell.h"
#include "state/combat.h"
#include "state/data.h"
#include "state/soldier.h"

namespace {
constexpr uint32_t red = plat::rgb(255, 0, 0), yellow = plat::rgb(255, 255, 0),
                   lime = plat::rgb(0, 255, 0);
}

void create() {
    // The menu draws its own pointer; the system one stays hidden.
    plat::hide_pointer();
    game.levels_open = read_progress();
    load_shared_assets();
    load_level_1();
}

void load_shared_assets() {
    game.level = 0;
    game.key_delay = 0;
    game.death_frames = 0;
    game.fall_speed = 0.0f;
    game.in_menu = true;
    game.quit_prompt = false;
    game.title_screen = true;
    game.paused = false;
    game.death_sound_done = false;
    game.terrain_buffer = plat::Bitmap();
    game.terrain_map = plat::Bitmap();
    zbrane.load("data\\zbrane.dat");
    zelvan.load("data\\zelvan.dat");
    zelvan.unpack_soon("demo");  // the title, while the rest loads
    DXWaveList1.load("data\\dil0_zv.dxg");
    plat::music_open("data\\intro.mp3");
}

void init() {
    plat::Canvas& c = plat::canvas();
    c.brush_style = plat::Canvas::Brush::Clear;
    c.font_size = 25;
    c.font_color = red;
    c.font_name = "Arial Black";
}

void restart_level() {
    game.trigger_held = false;
    call_loader(game.level);
}

void load_level(int n) {
    game.key_delay = 20;
    call_loader(n);
}

namespace {

void level_blocks() {
    if (game.level == 1) {
        draw_section_backdrop();
        switch_section_1();
        update_throwers();
        update_coconuts();
        update_crawlers();
        update_wasps();
        if (game.section == 7 && game.soldier_x < 10) load_level(2);
    }
    if (game.level == 2) {
        scroll_world(-5050);
        update_runners();
        update_ammo_pickups();
        update_helicopter();
        // The door progress count lives in the helicopter's damage slot.
        if (game.helicopter[0].damage > 289 && game.soldier_x > 950) load_level(3);
    }
    if (game.level == 3) {
        draw_section_backdrop();
        switch_section_3();
        update_door();
        if (game.section == 2 || game.section == 3 || game.section == 4) update_bats();
        update_ammo_pickups();
        update_weapon_pickups();
        update_rushers();
        update_bars();
        if (game.section == 5 && game.soldier_x > 950 && game.bars_hits >= 20) load_level(4);
    }
    if (game.level == 4) {
        if (game.world_x < -300) game.creatures_held = false;
        scroll_world(-5080);
        update_weapon_pickups();
        update_ammo_pickups();
        update_crates();
        update_elevator();
        update_lever();
        update_biters();
        if (game.riding_elevator && game.soldier_y < 0) load_level(5);
    }
    if (game.level == 5) {
        advance_ride();
        update_ammo_pickups();
        draw_lift();
        if (game.world_y > 300) {
            update_devils_right();
            update_devils_left();
            update_fireballs_right();
            update_fireballs_left();
        }
        if (game.soldier_y > 500 && !game.fall_sound_played) {
            dily.play(8);
            game.fall_sound_played = true;
        }
        if (game.soldier_y > 700) game.health = -10;  // fallen to his death
        top_of_ride();
        if (game.soldier_y < 50) load_level(6);
    }
    if (game.level == 6) {
        scroll_world(-5050);
        update_rescue();
        update_ammo_pickups();
        if (game.world_x < -300) {
            update_wolves_right();
            update_wolves_left();
        }
        update_snow();
        // No level end here: the rescue sets game_won, and later in_menu.
    }
}

void common_tail() {
    if (game.health > 0) move_soldier();
    if (game.weapon == 1 || game.weapon == 3 || game.weapon == 4 ||
        (game.weapon == 2 && game.trigger_frames > 3))
        update_shots();
    draw_soldier();
    ground_check();
    head_check();
    draw_impacts();
    draw_hit_splash(game.soldier_x - 60, game.soldier_y - 40, game.hurt_frame);
    if (game.hurt_frame < 50) {
        ++game.hurt_frame;
        if (game.hurt_frame == 2) DXWaveList1.play(9);  // the soldier's hit cry
    }
    if (game.level == 1) {
        // In level 1 the pickups are drawn over the soldier.
        update_ammo_pickups();
        update_weapon_pickups();
    }
    draw_explosion();
    if (game.trigger_frames < 5 && game.trigger_held) ++game.trigger_frames;
    if (game.level == 1) draw_level1_foreground();
    if (game.level == 6) draw_near_foreground();
    draw_ammo_hud();

    plat::Canvas& c = plat::canvas();
    c.brush_style = plat::Canvas::Brush::Clear;
    c.font_name = "Arial Black";
    c.font_color = red;
    c.font_size = 20;
    if (game.game_won && game.level == 6) c.text_out(400, 340, plat::tr("Díííííky za hru....."));

    // Health rules.
    if (game.health < 0) {
        game.health = 0;
        game.soldier_dead = true;
    }
    if (game.health > 200) game.health = 200;
    if (game.soldier_dead) game.health = 0;
    if (game.health > 0) game.soldier_dead = false;

    // Status line and health bar.
    c.font_color = yellow;
    c.font_size = 15;
    c.text_out(10, 670, plat::tr("život"));
    c.font_size = 10;
    c.text_out(400, 740, status_line_hint());
    c.brush_style = plat::Canvas::Brush::Solid;
    c.brush_color = game.health > 100 ? lime : red;
    c.rectangle(10, 700, game.health, 708);
    c.release();

    // Death caption for 80 frames, then the level starts again.
    if (game.death_frames < 80 && game.soldier_dead) {
        ++game.death_frames;
        zelvan.draw("bohuzel", 300, 300);
    }
    if (game.death_frames > 79) restart_level();
    plat::display_flip();
}

void game_frame() {
    if (plat::key_down(plat::VK_ESCAPE) && game.key_delay == 0) {
        game.quit_prompt = true;  // shown from the next tick
        game.key_delay = 20;
    }
    if (!plat::display_can_draw()) return;
    plat::poll_directions();
    level_blocks();
    common_tail();
}

}  // namespace

void Timer1Timer() {
    if (game.title_screen) {
        draw_title();  // the key lock does not count down under the title
        plat::use_bindings(false);
        return;
    }
    if (game.key_delay > 0) --game.key_delay;
    // Every sound waits while the pause or the quit prompt shows, and until
    // the tick after: leaving the prompt for the menu, the level's loops are
    // stopped by the menu before anything sounds again.
    const bool held_before = game.quit_prompt || game.paused;
    if (settings_shown()) draw_settings();
    else if (game.quit_prompt) draw_quit_prompt();
    else if (game.paused) draw_pause();
    else if (game.in_menu) draw_menu();
    else if (game.loading_frames > 0) draw_loading_screen();
    else game_frame();
    plat::hold_sounds(held_before || game.quit_prompt || game.paused);
    // The player's keys stand for the game's in play and in the pause; the
    // menus and prompts read keys by their names.
    plat::use_bindings(!game.in_menu && !game.quit_prompt && !settings_shown());
}
