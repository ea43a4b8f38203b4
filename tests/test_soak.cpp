// Random play: the menu and every level driven by seeded random input through
// the real binary. Nothing is asserted about the play itself, only that no run
// crashes, hangs or trips a sanitizer, and that the same input gives the same
// trace twice. The sanitized build plays thousands of ticks per run, enough to
// meet the creatures and set pieces; the plain build a short stretch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const int soak_ticks = VYSADEK_SOAK_TICKS;

// Mostly walking right and firing, with jumps, aiming, weapon changes,
// clicks anywhere and now and then a pause; no ESC after the title, so the
// run is never ended early.
std::string random_script(unsigned seed, bool from_title) {
    std::mt19937 rng(seed);
    auto chance = [&](int one_in) { return rng() % unsigned(one_in) == 0; };
    const char* keys[] = {"left", "up", "down", "space", "enter", "a", "w", "s", "d",
                          "1",    "2",  "3",    "4",     "5",     "f2", "p"};
    std::string s;
    int first = 1;
    if (from_title) {
        s += "2 key esc down\n3 key esc up\n";
        first = 4;
    }
    bool right = false, fire = false;
    std::string held_key;
    for (int t = first; t <= soak_ticks; ++t) {
        auto event = [&](const std::string& e) { s += std::to_string(t) + " " + e + "\n"; };
        if (right ? chance(60) : chance(6)) {
            right = !right;
            event(std::string("key right ") + (right ? "down" : "up"));
        }
        if (!held_key.empty() && chance(4)) {
            event("key " + held_key + " up");
            held_key.clear();
        } else if (held_key.empty() && chance(12)) {
            held_key = keys[rng() % (std::size(keys) - (chance(20) ? 0 : 1))];  // P seldom
            event("key " + held_key + " down");
        }
        if (chance(3)) event("move " + std::to_string(rng() % 1100) + " " + std::to_string(rng() % 820));
        if (chance(fire ? 15 : 8)) {
            fire = !fire;
            event(std::string(fire ? "press" : "release") + " left " + std::to_string(rng() % 1024) + " " +
                  std::to_string(rng() % 768));
        }
        if (chance(25)) {
            const std::string xy = std::to_string(rng() % 1024) + " " + std::to_string(rng() % 768);
            event(std::string("press ") + (chance(3) ? "middle " : "right ") + xy);
            event(std::string("release ") + "right " + xy);
        }
        if (chance(40)) event(std::string("wheel ") + (chance(2) ? "+1" : "-1"));
    }
    return s;
}

class Soak : public testing::TestWithParam<int> {};

}  // namespace

TEST_P(Soak, RandomPlayRunsCleanAndTheSameTwice) {
    const int level = GetParam();  // 0: from the title, through the menu
    GameDir dir("9\r\n");          // every mission open
    const std::string base = (fs::temp_directory_path() / ("vysadek-soak-" + std::to_string(::getpid()) + "-" +
                                                           std::to_string(level)))
                                 .string();
    {
        std::ofstream f(base + ".txt", std::ios::binary);
        f << random_script(1000u + unsigned(level), level == 0);
    }
    std::string traces[2];
    for (int run = 0; run < 2; ++run) {
        const std::string trace = base + "-" + std::to_string(run) + ".jsonl", log = base + ".log";
        std::string args = " --headless --ticks " + std::to_string(soak_ticks) + " --input " + base + ".txt" +
                           " --trace " + trace + " --trace-events" +
                           " --trace-vars level,section,world_x,world_y,soldier_x,soldier_y,health,weapon,"
                           "in_menu,paused,creatures[0].x,creatures[5].x,flyers[0].x,objects[0].x,"
                           "helicopter[0].y,shots[0].x,snowflakes[0].y";
        if (level) args += " --level " + std::to_string(level);
        // A hang shows as the time limit's status.
        const int status = run_program("timeout 900 " + std::string(VYSADEK_BINARY) + " --game-dir " + dir.path +
                                       args + " >" + log + " 2>&1");
        ASSERT_EQ(status, 0) << "level " << level << ", run " << run << ":\n" << read_file(log);
        traces[run] = read_file(trace);
        EXPECT_EQ(std::count(traces[run].begin(), traces[run].end(), '\n'), soak_ticks);
        fs::remove(trace);
    }
    EXPECT_TRUE(traces[0] == traces[1]) << "level " << level << ": the two runs differ";
    fs::remove(base + ".txt");
}

INSTANTIATE_TEST_SUITE_P(MenuAndEveryLevel, Soak, testing::Range(0, 7));
