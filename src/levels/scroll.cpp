// Scrolling and backdrops: the horizontal scroll of levels 2, 4 and 6, the
// section backdrops of levels 1 and 3, the lift ride of level 5, the
// foregrounds, and the clean-up of a section switch.
#include <string>

#include "levels/levels.h"
#include "state/data.h"

void scroll_world(int limit) {
    game.scroll_step = 0;
    if (game.soldier_x > 700) game.scroll_step = -7;
    if (game.soldier_x < 300) game.scroll_step = 7;
    if (game.world_x >= 0 && game.scroll_step == 7) {
        game.world_x = 0;  // no scrolling left of the level's start
        game.scroll_step = 0;
    }
    // Past the limit the view stays locked, both ways, for the rest of the level.
    if (game.world_x < limit) game.scroll_step = 0;
    for (int i = 0; i < 6; ++i)
        poz.draw("pozadi" + std::to_string(i + 1), game.world_x + 1024 * i, game.world_y);
    // The soldier keeps his place in the world, down to -5049 in every level;
    // level 4 scrolls on to -5082 without shifting him.
    if (game.world_x > -5049) game.soldier_x += game.scroll_step;
    game.world_x += game.scroll_step;
}

void draw_section_backdrop() {
    const int last = game.level == 1 ? 7 : 5;
    if (game.section >= 1 && game.section <= last)
        poz.draw("pozadi" + std::to_string(game.section), game.world_x, game.world_y);
}

void draw_level1_foreground() {
    if (game.section >= 1 && game.section <= 7)
        poz.draw("predek" + std::to_string(game.section), 0, 10);
}

void advance_ride() {
    if (game.world_y < 3800) ++game.world_y;  // the ride lasts 3800 ticks
    for (int i = 0; i < 6; ++i)
        poz.draw("pozadi" + std::to_string(i + 1), game.world_x, game.world_y - 768 * i);
}

void draw_lift() { alien.draw("vytah", game.lift_x, game.lift_y); }

void top_of_ride() {
    if (game.world_y < 3800) return;
    // The lift carries the soldier up the screen.
    if (game.soldier_x < 452) game.soldier_x = 452;
    if (game.soldier_x > 628) game.soldier_x = 628;
    game.soldier_y = game.lift_y + 88;
    if (game.lift_y > -150) game.lift_y -= 3;
    game.fall_speed = 0.0f;
}

void draw_near_foreground() {
    game.foreground_x += 2 * game.scroll_step;  // the near layer moves twice as fast
    poz.draw("popr1", game.foreground_x, 0);
    if (game.foreground_x > 1100) game.foreground_x = -1024;
    if (game.foreground_x < -1050) game.foreground_x = 1080;
}

void reset_section_state() {
    if (game.level == 1) dily.stop(3);
    game.rocket_x = 2000;  // parked off the screen: no rocket in flight
    game.rocket_y = 1000;
    for (shot& s : game.shots) {
        s.x = 2000.0;
        s.y = 2000.0;
        s.active = false;
    }
    // A held trigger fires on the next shot step.
    game.shot_timer = game.fire_interval - 1;
}
