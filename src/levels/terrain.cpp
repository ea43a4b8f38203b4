// Terrain maps and the flip-screen sections of levels 1 and 3. The map is a
// bitmap in screen coordinates: pure black is solid, all else is open.
#include "levels/levels.h"
#include "state/data.h"

void load_first_terrain(const char* file) {
    game.terrain_buffer.load(file);
    game.terrain_map.set_size(game.terrain_buffer.width(), game.terrain_buffer.height());
    // Every loader has set world_x and world_y to 0, so the copy lands at the
    // map's top-left corner in all six levels.
    game.terrain_map.copy_from(game.terrain_buffer, game.world_x, game.world_y);
}

namespace {

struct Row {
    int from;
    bool (*cond)(int x, int y);
    const char* file;
    int to, new_y, new_x;
    enum Extra { NoExtra, StopWave3Before, StartWave3After, Door3After, Door3Before } extra;
};

// One switch: clean up, load the new map, place the soldier, copy the map.
// A file that fails to load leaves section, soldier and map as they were.
void do_switch(const Row& r) {
    reset_section_state();
    if (r.extra == Row::StopWave3Before) dily.stop(3);
    if (r.extra == Row::Door3Before) {
        game.door[0].x = 940;
        game.door[0].y = 200;
        game.door[0].dy = 3;
    }
    game.terrain_buffer.load(r.file);
    game.section = r.to;
    game.soldier_y = r.new_y;
    game.soldier_x = r.new_x;
    if (r.extra == Row::Door3After) {
        game.door[0].x = -65;
        game.door[0].y = 200;
        game.door[0].dy = 3;
    }
    game.terrain_map.copy_from(game.terrain_buffer, game.world_x, game.world_y);
    if (r.extra == Row::StartWave3After) dily.play(3);
}

bool try_rows(const Row* rows, int count) {
    for (int i = 0; i < count; ++i) {
        const Row& r = rows[i];
        if (game.section == r.from && r.cond(game.soldier_x, game.soldier_y)) {
            do_switch(r);
            return true;  // at most one switch per frame
        }
    }
    return false;
}

// Level 1: sections 1, 2 and 3 side by side joined at a top band (y < 60), a
// bottom band (y > 550) and, between 2 and 3, a middle band; below 1 lies 4,
// 4 joins 5 at the bottom, 5 and 6 join at an upper and a bottom band, and
// below 5 lies 7, where the level ends on its left edge.
const Row level1_rows[] = {
    {1, [](int x, int y) { return x > 1000 && y < 60; }, "levely\\poz2.bmp", 2, 30, 80, Row::NoExtra},
    {2, [](int x, int y) { return x < 50 && y < 60; }, "levely\\poz1.bmp", 1, 30, 900, Row::NoExtra},
    {2, [](int x, int y) { return x > 1000 && 250 < y && y < 320; }, "levely\\poz3.bmp", 3, 220, 80, Row::NoExtra},
    {2, [](int x, int y) { return x > 1000 && y < 60; }, "levely\\poz3.bmp", 3, 30, 80, Row::NoExtra},
    {3, [](int x, int y) { return x < 50 && 250 < y && y < 320; }, "levely\\poz2.bmp", 2, 220, 900, Row::NoExtra},
    {3, [](int x, int y) { return x < 50 && y < 60; }, "levely\\poz2.bmp", 2, 30, 900, Row::NoExtra},
    {3, [](int x, int y) { return x < 50 && y > 550; }, "levely\\poz2.bmp", 2, 650, 900, Row::NoExtra},
    {2, [](int x, int y) { return x < 50 && y > 550; }, "levely\\poz1.bmp", 1, 650, 900, Row::NoExtra},
    {2, [](int x, int y) { return x > 1000 && y > 550; }, "levely\\poz3.bmp", 3, 650, 80, Row::NoExtra},
    {1, [](int x, int y) { return x > 1000 && y > 550; }, "levely\\poz2.bmp", 2, 650, 80, Row::NoExtra},
    {1, [](int, int y) { return y > 700; }, "levely\\poz4.bmp", 4, 30, 150, Row::NoExtra},
    {4, [](int x, int y) { return x > 1000 && y > 550; }, "levely\\poz5.bmp", 5, 680, 80, Row::StopWave3Before},
    {5, [](int x, int y) { return x < 50 && y > 550; }, "levely\\poz4.bmp", 4, 650, 900, Row::StartWave3After},
    {5, [](int x, int y) { return x > 1000 && 50 < y && y < 250; }, "levely\\poz6.bmp", 6, 100, 60, Row::StartWave3After},
    {6, [](int x, int y) { return x < 50 && 50 < y && y < 250; }, "levely\\poz5.bmp", 5, 100, 950, Row::NoExtra},
    {6, [](int x, int y) { return x < 50 && y > 600; }, "levely\\poz5.bmp", 5, 600, 950, Row::NoExtra},
    {5, [](int x, int y) { return x > 1000 && y > 600; }, "levely\\poz6.bmp", 6, 600, 60, Row::StartWave3After},
    {5, [](int, int y) { return y > 700; }, "levely\\poz7.bmp", 7, 60, 800, Row::NoExtra},
};

// Level 3 is one-way: no row leads back to a lower section.
const Row level3_rows[] = {
    {1, [](int x, int y) { return x > 800 && y > 765; }, "levely\\poz3_2.bmp", 2, 30, 840, Row::Door3After},
    {2, [](int x, int y) { return x < 5 && y > 600; }, "levely\\poz3_3.bmp", 3, 620, 840, Row::NoExtra},
    {3, [](int x, int y) { return x < 150 && y < 60; }, "levely\\poz3_4.bmp", 4, 500, 220, Row::Door3Before},
    {4, [](int x, int y) { return x > 1000 && y > 600; }, "levely\\poz3_5.bmp", 5, 625, 220, Row::NoExtra},
};

}  // namespace

void switch_section_1() { try_rows(level1_rows, int(std::size(level1_rows))); }
void switch_section_3() { try_rows(level3_rows, int(std::size(level3_rows))); }
