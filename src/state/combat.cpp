// Shots, the rocket and its explosion, the hit tests and the hit splash, the
// ammunition display and the pickups.
#include "state/combat.h"

#include <cmath>
#include <string>

#include "platform/display.h"
#include "state/data.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Doubles become pixels by truncation towards zero, so a bullet at x -0.5
// is still on the screen.
int32_t trunc_px(double v) { return int32_t(v); }

}  // namespace

// ---- bullets

bool shot_hits_terrain(double x, double y) { return game.terrain_map.solid(trunc_px(x), trunc_px(y)); }

void update_shots() {
    // An empty shotgun never fires. A press with another weapon while key 1
    // is held arrives here as a shotgun shot that skipped the press's checks.
    const bool empty_shotgun = game.weapon == 1 && game.ammo_shotgun < 1;
    if (game.trigger_held && game.shot_armed && !empty_shotgun) {
        ++game.shot_timer;
        // Exact equality: a counter already past a faster weapon's interval
        // never fires until the trigger is pressed again.
        if (game.shot_timer == game.fire_interval) {
            const double a = game.aim * pi / 180.0;
            const double c = 50 * std::cos(a), s = 50 * std::sin(a);
            shot& b = game.shots[game.next_shot];
            b.dx = c / 2;
            b.dy = s / 2;
            b.x = game.soldier_x + c - 20;
            b.y = game.soldier_y + s;
            b.facing = game.facing;
            b.active = true;
            ++game.next_shot;
            if (game.weapon == 1) game.shot_armed = false;
            if (game.next_shot > 10) game.next_shot = 0;
            game.shot_timer = 0;
        }
    } else if (!game.trigger_held) {
        game.shot_timer = game.fire_interval - 1;  // the next press fires at once
    }

    for (int i = 0; i < 11; ++i) {
        shot& b = game.shots[i];
        if (!b.active) continue;
        b.x = b.x + b.facing * b.dx;
        b.y = b.y + b.dy;
        const bool ended = trunc_px(b.x) < 0 || trunc_px(b.x) > plat::screen_w || trunc_px(b.y) < 0 ||
                           trunc_px(b.y) > plat::screen_h || shot_hits_terrain(b.x, b.y);
        if (!ended) continue;
        shot& burst = game.impacts[i];
        if (burst.frame > 10) {  // a record still reserved shows no new burst
            burst.frame = 1;
            burst.x = b.x;
            burst.y = b.y;
        }
        b.active = false;
    }
}

void draw_impacts() {
    for (shot& burst : game.impacts) {
        const int32_t f = burst.frame;
        const char* pic = f == 1 || f == 2             ? "ohen_strela1"
                          : f == 3 || f == 4           ? "ohen_strela2"
                          : f == 5 || f == 6 || f == 7 ? "ohen_strela3"
                                                       : nullptr;
        if (pic) zbrane.draw(pic, trunc_px(burst.x) - 40, trunc_px(burst.y));
        if (burst.frame < 20) ++burst.frame;
    }
}

// ---- the rocket and the explosion

namespace {
void park_rocket() { game.rocket_x = game.rocket_y = -500; }

void start_explosion(int32_t x, int32_t y) {
    if (game.explosion_frame <= 10) return;  // the running one is still locked
    game.explosion_frame = 1;
    game.explosion_x = x;
    game.explosion_y = y;
}
}  // namespace

void draw_rocket() {
    if (game.rocket_x > 1020 || game.rocket_x < 2) {
        park_rocket();
        return;
    }
    zbrane.draw_turned("raketa", game.rocket_x, game.rocket_y, 40 * game.rocket_dir, 19, 0.5, 0.5, 0,
                       255);
    game.rocket_x += 20 * game.rocket_dir;
    // A rocket ending its move at x 0 or 1 is parked only by the next step.
    if (game.rocket_x > 1025 || game.rocket_x < 0) park_rocket();
}

void draw_explosion() {
    if (game.explosion_frame > 12) return;
    // On level 2 the helicopter plays its own explosion sounds.
    if (game.explosion_frame == 1 && game.level != 2) DXWaveList1.play(8);
    static const char* const frames[4] = {"rpg_v1", "rpg_v2", "rpg_v3", "rpg_v4"};
    if (game.explosion_frame >= 1) zbrane.draw(frames[(game.explosion_frame - 1) / 3], game.explosion_x, game.explosion_y);
    ++game.explosion_frame;
}

// ---- hit tests and the splash

bool shot_hit_test(int x, int y) {
    for (shot& b : game.shots) {
        const int32_t bx = trunc_px(b.x), by = trunc_px(b.y);
        if (x - 20 < bx && bx < x + 100 && y + 10 < by && by < y + 140 && b.active) {
            b.active = false;
            b.x = b.y = -3000.0;  // far off, so no later test meets it
            return true;
        }
    }
    if (x - 20 < game.rocket_x && game.rocket_x < x + 100 && y + 10 < game.rocket_y &&
        game.rocket_y < y + 140) {
        start_explosion(x - 20, y - 40);  // the rocket flies on
        return true;
    }
    return false;
}

bool touches_soldier(int x, int y) {
    return x - 20 < game.soldier_x && game.soldier_x < x + 80 && y - 20 < game.soldier_y &&
           game.soldier_y < y + 120;
}

void draw_hit_splash(int x, int y, int frame) {
    static const char* const pictures[4] = {"zas1", "zas2", "zas3", "zas4"};
    const uint32_t f = uint32_t(frame);
    if (f >= 1 && f <= 12) zelvan.draw(pictures[(f - 1) / 3], x, y);
}

// ---- the ammunition display

void draw_ammo_hud() {
    static const char* const pictures[5] = {"brok_naboj", "rychlo_naboj", "sam_naboj", "kul_naboj",
                                            "rpg_naboj"};
    const int32_t counts[5] = {game.ammo_shotgun, game.ammo_rifle, game.ammo_smg, game.ammo_mg,
                               game.ammo_rpg};
    int32_t count = 0;
    if (game.weapon >= 1 && game.weapon <= 5) {
        zbrane.draw(pictures[game.weapon - 1], game.weapon == 5 ? 910 : 930, 680);
        count = counts[game.weapon - 1];
    }
    // The font's name and colour are whatever the previous frame left.
    plat::Canvas& c = plat::canvas();
    c.brush_style = plat::Canvas::Brush::Clear;
    c.font_size = 22;
    c.text_out(860, 680, std::to_string(count));
    if (game.weapon == 1) {  // the shotgun's reload bar
        c.brush_style = plat::Canvas::Brush::Solid;
        c.brush_color = plat::rgb(0, 255, 0);
        c.rectangle(740, 700, 745 + 3 * game.fire_delay, 708);
    }
    c.release();
    if (game.fire_delay < 33) ++game.fire_delay;
}

// ---- pickups

namespace {

// What a pickup gives: health, then each kind of ammunition, capped.
struct Gains {
    int32_t health, shotgun, rifle, smg, mg, rpg;
};

void apply_gains(const Gains& g) {
    auto add = [](int32_t& v, int32_t n, int32_t cap) {
        v += n;
        if (v > cap) v = cap;
    };
    game.health += g.health;  // the frame loop cuts it to 200
    add(game.ammo_shotgun, g.shotgun, 12);
    add(game.ammo_rifle, g.rifle, 20);
    add(game.ammo_smg, g.smg, 80);
    add(game.ammo_mg, g.mg, 100);
    add(game.ammo_rpg, g.rpg, 3);
}

constexpr Gains flip_screen_ammo{0, 6, 10, 20, 40, 1};  // levels 1 and 3
constexpr Gains drop_ammo{20, 6, 10, 40, 40, 1};         // level 2
constexpr Gains far_ammo[3] = {{10, 6, 20, 120, 140, 3},  // levels 4, 5, 6
                               {100, 6, 20, 120, 140, 3},
                               {30, 6, 20, 120, 140, 3}};

bool in_ammo_box(int32_t x, int32_t y) {
    return game.soldier_x - 30 < x && x < game.soldier_x + 30 && game.soldier_y - 30 < y &&
           y < game.soldier_y + 60;
}

bool in_column(int32_t x) { return x < game.soldier_x && game.soldier_x < x + 101; }

bool in_weapon_box(int32_t x, int32_t y) {
    return game.soldier_x - 60 < x && x < game.soldier_x + 60 && game.soldier_y - 40 < y &&
           y < game.soldier_y + 60;
}

// Levels 1 and 3: a pickup exists only on its own screen until it is taken.
bool lying_here(const actor& p) { return !p.done && p.section == game.section; }

void collect(actor& p, int wave, const Gains& g) {
    p.done = true;
    DXWaveList1.play(wave);
    apply_gains(g);
}

// Levels 1 and 3: by section, in screen coordinates.
void flip_screen_ammo_pickups() {
    for (actor& p : game.ammo_pickups) {
        if (lying_here(p) && in_ammo_box(p.x, p.y)) collect(p, 6, flip_screen_ammo);
        if (lying_here(p)) zbrane.draw("symbol_naboje", p.x, p.y);
    }
}

// Level 2: four drops fall from the helicopter again and again.
void helicopter_drops() {
    if (!game.level2_active) return;
    const actor& heli = game.helicopter[0];
    for (int i = 0; i < 4; ++i) {
        actor& p = game.ammo_pickups[i];
        if (game.world_x > -4500) ++p.aux;  // the timer stands while the end is in view
        if (p.aux >= 1 && p.aux <= 3) {
            p.x = heli.x + 250;
            p.y = heli.y + 100;
        }
        if (p.aux > 0) {
            p.x += game.scroll_step;  // drifts with the world
            p.y += 4;
            zbrane.draw("symbol_naboje", p.x, p.y);
        }
        if (p.aux > 100) p.aux = 100;
        if (p.y > 670) p.y = 670;  // lies on the ground line
        if (in_ammo_box(p.x, p.y)) {
            DXWaveList1.play(6);
            apply_gains(drop_ammo);
            p.y = -100;
            p.aux = -800;
        }
    }
}

// Levels 4 to 6: world x; level 5 also world y and only six records.
void far_ammo_pickups() {
    const int count = game.level == 5 ? 6 : 12;
    const Gains& g = far_ammo[game.level - 4];
    for (int i = 0; i < count; ++i) {
        actor& p = game.ammo_pickups[i];
        const int32_t sx = game.world_x + p.x;
        const int32_t sy = game.level == 5 ? game.world_y + p.y : p.y;
        const bool reached = game.level == 5 ? game.soldier_y - 60 < sy : in_column(sx);
        if (!p.done && reached) collect(p, 6, g);
        if (!p.done) zbrane.draw("symbol_naboje", sx, sy);
    }
}

void give_weapon(int32_t health) {
    game.health += health;
    if (game.weapons_owned < 5) {
        ++game.weapons_owned;
        game.weapon = game.weapons_owned;
    }
}

}  // namespace

void update_ammo_pickups() {
    switch (game.level) {
        case 1:
        case 3: flip_screen_ammo_pickups(); break;
        case 2: helicopter_drops(); break;
        case 4:
        case 5:
        case 6: far_ammo_pickups(); break;
        default: break;
    }
}

void update_weapon_pickups() {
    if (game.level == 1 || game.level == 3) {
        const int count = game.level == 1 ? 2 : 1;
        const int32_t health = game.level == 1 ? 50 : 20;
        for (int i = 0; i < count; ++i) {
            actor& p = game.weapon_pickups[i];
            if (lying_here(p) && in_weapon_box(p.x, p.y)) {
                p.done = true;
                DXWaveList1.play(7);
                give_weapon(health);
            }
            if (lying_here(p)) zbrane.draw("symbol_zbrane", p.x, p.y);
        }
    } else if (game.level == 4) {
        actor& p = game.weapon_pickups[0];
        const int32_t sx = game.world_x + p.x;
        if (!p.done && in_weapon_box(sx, p.y)) {
            p.done = true;
            DXWaveList1.play(7);
            game.weapons_owned = 5;  // the rocket launcher
            game.weapon = 5;
        }
        if (!p.done) zbrane.draw("symbol_zbrane", sx, p.y);
    }
}
