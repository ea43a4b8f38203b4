// Smooth motion: the frames between two ticks, made from the two ticks'
// draws alone. The matcher and the positions between (a table of small
// draw lists), the real game's frames in play made by their draws, and a
// window run with smooth motion giving the same trace as a headless one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/motion.h"
#include "platform/pictures.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "state/data.h"
#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

char list_a, list_b;  // two picture lists, told apart by address

plat::Draw plain(const void* list, int index, int x, int y, int w = 40, int h = 40, uint64_t generation = 1) {
    plat::Draw d;
    d.kind = plat::Draw::Plain;
    d.list = list;
    d.generation = generation;
    d.index = index;
    d.x = x, d.y = y, d.w = w, d.h = h;
    return d;
}

plat::Draw turned(int index, int x, int y, int w, int angle) {
    plat::Draw d = plain(&list_a, index, x, y, w, 120);
    d.kind = plat::Draw::Turned;
    d.angle = angle;
    return d;
}

plat::Draw rect(int x1, int y1, int x2, int y2) {
    plat::Draw d;
    d.kind = plat::Draw::Rect;
    d.x = x1, d.y = y1, d.x2 = x2, d.y2 = y2;
    d.solid = true;
    d.color = 0xFF0000;
    return d;
}

plat::Draw fill(uint32_t color) {
    plat::Draw d;
    d.kind = plat::Draw::Fill;
    d.color = color;
    return d;
}

bool between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

// Each case: two ticks' draws, which older draw each newer one continues,
// and (checked at several fractions) that a matched draw lies between its two
// positions and an unmatched one where the newer tick put it.
TEST(Motion, DrawsAreMatchedAcrossTwoTicksAndPlacedBetweenTheirPositions) {
    const struct Case {
        const char* what;
        plat::DrawList older, newer;
        std::vector<int> match;
    } cases[] = {
        {"a moved sprite", {fill(0), plain(&list_a, 3, 100, 100)}, {fill(0), plain(&list_a, 3, 110, 93)}, {-1, 1}},
        {"a sprite the older tick lacks", {plain(&list_a, 3, 100, 100)},
         {plain(&list_a, 3, 104, 100), plain(&list_a, 5, 300, 300)}, {0, -1}},
        {"a big jump (a flip-screen change)", {plain(&list_a, 3, 1000, 400)}, {plain(&list_a, 3, 10, 400)}, {-1}},
        {"just under the jump", {plain(&list_a, 3, 100, 400)}, {plain(&list_a, 3, 100 + plat::motion_jump, 400)},
         {0}},
        {"reordered duplicates: the nearest, not the same place in the list",
         {plain(&list_a, 7, 100, 0), plain(&list_a, 7, 300, 0)}, {plain(&list_a, 7, 305, 0), plain(&list_a, 7, 98, 0)},
         {1, 0}},
        {"duplicates at one place keep their order", {plain(&list_a, 7, 50, 50), plain(&list_a, 7, 50, 50)},
         {plain(&list_a, 7, 52, 50), plain(&list_a, 7, 52, 50)}, {0, 1}},
        {"another list's picture of the same index", {plain(&list_a, 3, 100, 100)}, {plain(&list_b, 3, 102, 100)},
         {-1}},
        {"a list loaded anew", {plain(&list_a, 3, 100, 100, 40, 40, 1)}, {plain(&list_a, 3, 102, 100, 40, 40, 2)},
         {-1}},
        {"an animation's next picture of the same size", {turned(1, 200, 300, 120, 0)}, {turned(2, 207, 300, 120, 0)},
         {0}},
        {"a picture of another size is another thing", {plain(&list_a, 1, 200, 300, 40, 40)},
         {plain(&list_a, 2, 204, 300, 60, 40)}, {-1}},
        {"the same picture before the same size", {turned(2, 200, 300, 120, 0), turned(1, 260, 300, 120, 0)},
         {turned(1, 262, 300, 120, 0), turned(2, 204, 300, 120, 0)}, {1, 0}},
        {"a bar that shrinks", {rect(10, 700, 160, 708)}, {rect(10, 700, 150, 708)}, {0}},
        {"fills are never matched", {fill(1)}, {fill(1)}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> m = plat::match_draws(c.older, c.newer);
        EXPECT_EQ(m, c.match);
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const plat::DrawList d = plat::draws_between(c.older, c.newer, m, t);
            ASSERT_EQ(d.size(), c.newer.size());
            for (size_t j = 0; j < d.size(); ++j) {
                const plat::Draw& n = c.newer[j];
                if (m[j] < 0 || t == 1.0) {
                    EXPECT_EQ(d[j].x, n.x) << t;
                    EXPECT_EQ(d[j].y, n.y) << t;
                    continue;
                }
                const plat::Draw& o = c.older[size_t(m[j])];
                if (t == 0.0) {
                    EXPECT_EQ(d[j].x, o.x);
                    EXPECT_EQ(d[j].y, o.y);
                }
                EXPECT_TRUE(between(d[j].x, o.x, n.x)) << t << ": " << d[j].x;
                EXPECT_TRUE(between(d[j].y, o.y, n.y)) << t << ": " << d[j].y;
                EXPECT_TRUE(between(d[j].x2, o.x2, n.x2)) << t;
                // What is drawn is the newer tick's: its picture, size and order.
                EXPECT_EQ(d[j].index, n.index);
                EXPECT_EQ(d[j].w, n.w);
            }
        }
    }
    // Half way, rounded half up; tiles side by side, one left of the
    // screen's edge, stay side by side (no seam between them).
    const plat::DrawList older = {plain(&list_a, 3, 100, 100), plain(&list_b, 1, -574, 0, 1024, 100),
                                  plain(&list_b, 2, 450, 0, 1024, 100)},
                         newer = {plain(&list_a, 3, 110, 93), plain(&list_b, 1, -581, 0, 1024, 100),
                                  plain(&list_b, 2, 443, 0, 1024, 100)};
    for (double t : {0.25, 0.5, 0.75}) {
        const plat::DrawList d = plat::draws_between(older, newer, plat::match_draws(older, newer), t);
        EXPECT_EQ(d[2].x - d[1].x, 1024) << t;
        if (t == 0.5) {
            EXPECT_EQ(d[0].x, 105);
            EXPECT_EQ(d[0].y, 97);
        }
    }
}

// A turned picture turns the shorter way round, when it turned little; a
// mirrored one (the soldier turning about) takes the newer size at once.
TEST(Motion, ATurnGoesTheShorterWayAndAMirroringIsNotStretched) {
    const struct {
        int from, to, half;
    } turns[] = {{10, 20, 15}, {250, 6, 0}, {6, 250, 256}, {0, 100, 100}};
    for (const auto& c : turns) {
        const plat::DrawList older = {turned(1, 200, 300, 120, c.from)}, newer = {turned(1, 202, 300, 120, c.to)};
        const plat::DrawList d = plat::draws_between(older, newer, plat::match_draws(older, newer), 0.5);
        EXPECT_EQ(d[0].angle, c.half) << c.from << " -> " << c.to;
    }
    const plat::DrawList older = {turned(1, 200, 300, 120, 0)}, newer = {turned(1, 202, 300, -120, 0)};
    const plat::DrawList d = plat::draws_between(older, newer, plat::match_draws(older, newer), 0.5);
    EXPECT_EQ(d[0].w, -120);
    EXPECT_EQ(d[0].x, 201);
}

// Played in the real game: a level's frame in play is made by its draws
// alone (so the frames between can be drawn), and half way between two
// ticks of level 2's scroll the street lies half way.
TEST(Motion, APlayedFrameIsMadeByItsDrawsAndTheFrameBetweenLiesBetween) {
    GameDir dir("6\r\n");
    start_game(dir);
    start_level_directly(2);
    press_key(plat::VK_RIGHT);
    ticks(400);  // walking right: the street scrolls
    plat::DrawNotes& notes = plat::draw_notes();
    auto noted_tick = [&] {
        notes.on = true;
        notes.whole = true;
        notes.list.clear();
        tick();
        plat::DrawList got;
        got.swap(notes.list);
        notes.on = false;
        EXPECT_TRUE(notes.whole);
        return got;
    };
    const plat::DrawList older = noted_tick();
    const plat::Surface older_frame = plat::back_surface();
    const plat::DrawList newer = noted_tick();
    const plat::Surface newer_frame = plat::back_surface();
    release_all();
    // Drawn again over pixels no draw leaves so, they give the frame.
    plat::Surface again;
    std::fill(again.px.begin(), again.px.end(), 0x01000000u);
    plat::replay_draws(newer, again);
    EXPECT_TRUE(again.px == newer_frame.px);

    const std::vector<int> m = plat::match_draws(older, newer);
    size_t moved = 0;
    for (size_t j = 0; j < newer.size(); ++j) {
        if (m[j] < 0) continue;
        const plat::Draw &o = older[size_t(m[j])], &n = newer[j];
        if (o.x == n.x && o.y == n.y) continue;
        ++moved;
        const plat::Draw half = plat::draws_between(older, newer, m, 0.5)[j];
        EXPECT_TRUE(between(half.x, o.x, n.x)) << o.x << " " << half.x << " " << n.x;
        EXPECT_TRUE(between(half.y, o.y, n.y)) << o.y << " " << half.y << " " << n.y;
        if (std::abs(n.x - o.x) >= 2) {
            EXPECT_TRUE(half.x != n.x && half.x != o.x) << o.x << " " << half.x << " " << n.x;
        }
    }
    EXPECT_GE(moved, 2u);  // the street's pictures, at least
    plat::Surface half;
    plat::replay_draws(plat::draws_between(older, newer, m, 0.5), half);
    EXPECT_FALSE(half.px == newer_frame.px);
    EXPECT_FALSE(half.px == older_frame.px);

    // VYSADEK_SMOOTH_SHOTS=FOLDER keeps the three frames to look at.
    if (const char* shots = std::getenv("VYSADEK_SMOOTH_SHOTS")) {
        const plat::Surface kept = plat::back_surface();
        const std::pair<const plat::Surface*, const char*> frames[] = {
            {&older_frame, "tick-a.png"}, {&half, "between-half.png"}, {&newer_frame, "tick-b.png"}};
        for (const auto& [frame, name] : frames) {
            plat::back_surface() = *frame;
            plat::save_screenshot(std::string(shots) + "/" + name);
        }
        plat::Surface quarter;
        quarter.px = newer_frame.px;
        plat::replay_draws(plat::draws_between(older, newer, m, 0.25), quarter);
        plat::back_surface() = quarter;
        plat::save_screenshot(std::string(shots) + "/between-quarter.png");
        plat::back_surface() = kept;
    }
}

// A window with smooth motion (SDL's dummy drivers) plays a replay from the
// title into level 1 and its pause, quit prompt and menu: the rules' trace,
// every drawing and sound event included, is the headless run's, and the
// window showed frames between the ticks, their moments going only forwards.
TEST(Motion, AWindowWithSmoothMotionKeepsTheRulesTrace) {
#ifdef _WIN32
    GTEST_SKIP() << "it starts the program through a POSIX shell, which the Windows build has not";
#endif
    GameDir dir;
    const std::string base = (fs::temp_directory_path() / ("vysadek-motion-" + std::to_string(::getpid()))).string();
    const std::string settings = base + "-settings.ini";
    std::ofstream(settings) << "motion = smooth\nfullscreen = no\n";
    const std::string script = source_dir() + "/tests/replays/pause-and-quit.txt";
    const std::string wtrace = base + "-window.jsonl", htrace = base + "-headless.jsonl", times = base + "-times.txt",
                      log = base + ".log";
    const std::string game_cmd = std::string(VYSADEK_BINARY) + " --game-dir " + dir.path +
                                 " --ticks 455 --input " + script + " --trace-events --trace-vars all";
    ASSERT_EQ(run_program("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + game_cmd + " --windowed --settings " +
                          settings + " --frame-times " + times + " --trace " + wtrace + " >" + log + " 2>&1"),
              0)
        << read_file(log);
    ASSERT_EQ(run_program(game_cmd + " --headless --trace " + htrace + " >" + log + " 2>&1"), 0) << read_file(log);
    EXPECT_EQ(read_lines(wtrace).size(), 455u);
    EXPECT_TRUE(read_file(htrace) == read_file(wtrace));
    double last = -1;
    size_t between_ticks = 0;
    for (const std::string& line : read_lines(times)) {
        const double moment = std::stod(line.substr(line.find(' ') + 1));
        EXPECT_GE(moment, last) << line;
        last = moment;
        between_ticks += moment != double(int64_t(moment));
    }
    EXPECT_GT(between_ticks, 0u);
    for (const auto& f : {settings, wtrace, htrace, times, log}) std::remove(f.c_str());
}
