// The shared game state: every variable and table of the game, as plain data
// in one record that a test can reset whole (`game = Game{}`), plus the
// components (picture and wave lists, terrain bitmaps) that live beside it.
//
// Integers are 32-bit and wrap (the build uses -fwrapv); the fall speed is
// kept in single precision and the trigger counter in 8 bits, because the
// game's rules depend on exactly that arithmetic.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/pictures.h"
#include "platform/sound.h"

// The small object record of creatures, set pieces and pickups.
struct actor {
    int32_t x = 0, y = 0, hit_frame = 0, phase = 0, hit_points = 0, dx = 0, dy = 0, damage = 0,
            aux = 0, section = 0;
    bool done = false;
};
#define VYSADEK_ACTOR_FIELDS(X) \
    X(int32_t, x) X(int32_t, y) X(int32_t, hit_frame) X(int32_t, phase) X(int32_t, hit_points) \
    X(int32_t, dx) X(int32_t, dy) X(int32_t, damage) X(int32_t, aux) X(int32_t, section) X(bool, done)

// A bullet, or the impact burst where bullet record i ended.
struct shot {
    double x = 0, y = 0, dx = 0, dy = 0;
    bool active = false;
    int32_t facing = 0;
    int32_t frame = 0;
};
#define VYSADEK_SHOT_FIELDS(X) \
    X(double, x) X(double, y) X(double, dx) X(double, dy) X(bool, active) X(int32_t, facing) \
    X(int32_t, frame)

struct snowflake {
    int32_t x = 0, y = 0, speed = 0;
};
#define VYSADEK_SNOWFLAKE_FIELDS(X) X(int32_t, x) X(int32_t, y) X(int32_t, speed)

// Every shared variable: type, name. The trace of the headless runner can
// name any of them.
#define VYSADEK_VARIABLES(X)                                                                   \
    /* game flow and screens */                                                                \
    X(int32_t, level) X(int32_t, key_delay) X(int32_t, death_frames) X(uint8_t, trigger_frames) \
    X(bool, fall_sound_played) X(bool, title_screen) X(bool, in_menu) X(bool, paused)           \
    X(bool, quit_prompt) X(int32_t, loading_frames) X(int32_t, menu_choice)                     \
    X(int32_t, levels_open) X(bool, game_won)                                                   \
    /* controls */                                                                             \
    X(int32_t, menu_mouse_x) X(int32_t, menu_mouse_y) X(int32_t, last_mouse_y) X(int32_t, aim)  \
    /* the soldier */                                                                          \
    X(int32_t, soldier_x) X(int32_t, soldier_y) X(int32_t, facing) X(int32_t, health)           \
    X(bool, soldier_dead) X(bool, death_sound_done) X(int32_t, hurt_frame)                      \
    X(int32_t, walk_frame) X(bool, standing) X(int32_t, jump_phase) X(bool, on_ground)          \
    X(float, fall_speed) X(int32_t, weapon) X(int32_t, weapons_owned)                           \
    X(int32_t, ammo_shotgun) X(int32_t, ammo_rifle) X(int32_t, ammo_smg) X(int32_t, ammo_mg)     \
    X(int32_t, ammo_rpg) X(bool, trigger_held) X(bool, muzzle_flash) X(int32_t, fire_tick)      \
    X(int32_t, fire_interval) X(int32_t, shot_damage) X(int32_t, fire_delay)                    \
    /* shots, rocket and explosion */                                                          \
    X(int32_t, next_shot) X(int32_t, shot_timer) X(bool, shot_armed) X(int32_t, rocket_x)       \
    X(int32_t, rocket_y) X(int32_t, rocket_dir) X(int32_t, explosion_frame)                    \
    X(int32_t, explosion_x) X(int32_t, explosion_y)                                            \
    /* world, sections and scrolling */                                                        \
    X(int32_t, section) X(int32_t, world_x) X(int32_t, world_y) X(int32_t, scroll_step)         \
    X(int32_t, lift_x) X(int32_t, lift_y) X(int32_t, foreground_x)                             \
    /* level set pieces and creatures */                                                       \
    X(int32_t, heli_sound_frames) X(int32_t, heli_sound_volume) X(bool, level2_active)          \
    X(int32_t, level2_frames) X(int32_t, bars_x) X(int32_t, bars_y) X(int32_t, bars_hits)       \
    X(bool, door_sound_on) X(int32_t, rush_frames) X(bool, rush_sound_played)                   \
    X(bool, creatures_held) X(bool, lever_on) X(int32_t, elevator_x) X(int32_t, elevator_y)     \
    X(bool, elevator_down) X(bool, riding_elevator) X(bool, lever_sound_played)                 \
    X(bool, switch_on) X(int32_t, beacon_frame) X(int32_t, rope_length) X(bool, heli_heard) X(int32_t, seat_x) X(int32_t, seat_y)     \
    X(bool, ending_music_started) X(uint8_t, coconut_spin)                                     \
    /* the one pseudo-random generator, never seeded */                                       \
    X(uint32_t, rand_seed)

// The tables: record type, name, count.
#define VYSADEK_TABLES(X)                                                                   \
    X(actor, creatures, 6) X(actor, objects, 6) X(actor, crawlers, 6) X(actor, flyers, 6)   \
    X(actor, helicopter, 1) X(actor, door, 1) X(actor, ammo_pickups, 12)                    \
    X(actor, weapon_pickups, 2) X(shot, shots, 11) X(shot, impacts, 11)                     \
    X(snowflake, snowflakes, 30)

struct Game {
#define VYSADEK_DECLARE_VAR(type, name) type name{};
    VYSADEK_VARIABLES(VYSADEK_DECLARE_VAR)
#undef VYSADEK_DECLARE_VAR
#define VYSADEK_DECLARE_TABLE(type, name, count) type name[count]{};
    VYSADEK_TABLES(VYSADEK_DECLARE_TABLE)
#undef VYSADEK_DECLARE_TABLE
    // Terrain: the load buffer and the collision map.
    plat::Bitmap terrain_buffer, terrain_map;
};

extern Game game;

// The components: picture lists and wave lists, named as in the game's own
// data. The shared ones stay for the whole run; the level's are replaced
// whole when another level is entered.
//   zbrane       ("weapons") the guns, the shots and the ammunition.
//   zelvan       the soldier, the hit splash and every screen's picture.
//   alien        the level's creatures and set pieces (data/alN.dat).
//   poz          ("pozadí", backgrounds) the level's backdrops and
//                foregrounds (data/pozN.dat).
//   DXWaveList1  the ten shared sound effects (data/dil0_zv.dxg).
//   dily         ("díly", parts) the level's own sounds (data/dilN_zv.dxg).
extern plat::PictureList zbrane, zelvan, alien, poz;
extern plat::WaveList DXWaveList1, dily;

// A random integer 0 .. n-1 from the game's one generator (a 32-bit linear
// congruential generator started from 0), so every run draws the same
// sequence.
int32_t game_random(int32_t n);

// The value of a variable or table field named as in the game ("soldier_x",
// "creatures[2].x"), as JSON text; empty when there is no such name.
std::string variable_json(const std::string& name);
bool variable_exists(const std::string& name);
// Every variable, then every field of every table record, by those names.
std::vector<std::string> variable_names();
// The number of records of a table, 0 when there is no such table.
int table_size(const std::string& table);
