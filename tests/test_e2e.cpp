// The real game binary, run headless by input scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test processes that run at the same time out of each other's
// files. Within one process the same name gives the same path again, so a later run can overwrite
// an earlier one's log.
std::string tmp(const std::string& name) {
    return (fs::temp_directory_path() / ("vysadek-e2e-" + std::to_string(::getpid()) + "-" + name)).string();
}

// Returns the exit status that the tests compare. The shell puts both standard output and standard
// error into the log, so a failed check can print what the game said. The one args string may
// carry several options, split at its spaces.
int run_game(const GameDir& dir, const std::string& args, const std::string& log) {
    return run_program(std::string(VYSADEK_BINARY) + " --game-dir " + dir.path + " " + args + " >" + log +
                       " 2>&1");
}

// Width and height from a PNG's header.
std::pair<int, int> png_size(const std::string& data) {
    // The size ends at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then
    // width and height. Shorter or foreign data gives 0 by 0, which fails the comparison instead
    // of reading past the end.
    if (data.size() < 24 || data.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t o) {
        // PNG numbers have their high byte first: 00 00 04 00 is 4 << 8 = 1024. Without the
        // unsigned casts a byte of 0x80 or more would be sign-extended and spoil the bytes above
        // it.
        return int((unsigned char)data[o] << 24 | (unsigned char)data[o + 1] << 16 |
                   (unsigned char)data[o + 2] << 8 | (unsigned char)data[o + 3]);
    };
    return {be(16), be(20)};
}

}  // namespace

TEST(EndToEnd, TitleMenuLoadingScreenThenPlay) {
    GameDir dir;
    const std::string trace = tmp("title.jsonl"), shot = tmp("play.png"), log = tmp("title.log");
    const std::string script = source_dir() + "/tests/replays/title-to-play.txt";
    // The screenshot waits for tick 320 because loading takes until tick 311; an earlier one would
    // show the loading screen.
    ASSERT_EQ(run_game(dir, "--headless --ticks 330 --input " + script + " --trace " + trace +
                                " --screenshot 320:" + shot,
                       log),
              0)
        << read_file(log);
    auto lines = read_lines(trace);
    // The trace has one line a tick, so lines[i] is the state after tick i + 1.
    ASSERT_EQ(lines.size(), 330u);
    EXPECT_EQ(json_field(lines[0], "title_screen"), "true");
    EXPECT_EQ(json_field(lines[1], "title_screen"), "false");  // ESC seen in tick 2
    EXPECT_EQ(json_field(lines[1], "key_delay"), "20");
    EXPECT_EQ(json_field(lines[10], "in_menu"), "true");
    EXPECT_EQ(json_field(lines[11], "in_menu"), "false");  // clicked before tick 12
    EXPECT_EQ(json_field(lines[11], "loading_frames"), "299");
    // One frame goes each tick: 299 at index 11 leaves 0 at index 11 + 299 = 310. The level is
    // checked one line later.
    EXPECT_EQ(json_field(lines[310], "loading_frames"), "0");
    EXPECT_EQ(json_field(lines[311], "level"), "1");
    EXPECT_EQ(json_field(lines[329], "health"), "200");
    const std::string png = read_file(shot);
    EXPECT_EQ(png_size(png), (std::pair<int, int>{1024, 768}));
    EXPECT_GT(png.size(), 20000u);  // a blank frame packs to a few kilobytes
}

TEST(EndToEnd, SameArgumentsGiveTheSameTrace) {
    GameDir dir("9\r\n");
    const std::string script = source_dir() + "/tests/replays/title-to-play.txt";
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        const std::string t = tmp("det" + std::to_string(i) + ".jsonl");
        ASSERT_EQ(run_game(dir, "--headless --level 2 --ticks 200 --input " + script + " --trace " + t +
                                    " --trace-events",
                           tmp("det.log")),
                  0);
        traces[i] = read_file(t);
    }
    // Two empty traces would also be equal, so the comparison below needs this check first.
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

TEST(EndToEnd, TraceVarsNameAnyVariableOrTableField) {
    GameDir dir;
    const std::string t = tmp("vars.jsonl");
    // The list mixes plain variables with fields of table records. Nothing below reads fall_speed:
    // its part is only that the name is accepted and the run ends with 0.
    ASSERT_EQ(run_game(dir, "--headless --level 1 --ticks 2 --trace " + t +
                                " --trace-vars soldier_x,creatures[2].x,shots[0].active,fall_speed",
                       tmp("vars.log")),
              0);
    auto lines = read_lines(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json_field(lines[0], "creatures[2].x"), "905");
    EXPECT_EQ(json_field(lines[0], "shots[0].active"), "false");
    EXPECT_EQ(json_field(lines[0], "soldier_x"), "552");
}

// The huge indexes are chosen for what narrowing to a signed 32-bit int makes of them: 4294967295
// becomes -1 and 4194967296 becomes -100000000, both of which would pass a check of the upper
// bound alone.
TEST(EndToEnd, BadInputIsRefusedWithUsageOrAMessage) {
    GameDir dir;
    const std::string log = tmp("bad.log");
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"--frobnicate", 2, "unknown option"},
        {"--headless --ticks x", 2, "--ticks"},
        {"--headless --level 7", 2, "--level"},
        {"--level 2", 2, "needs --headless"},
        {"--headless --trace-vars no_such_thing", 2, "no_such_thing"},
        {"--headless --screenshot 5", 2, "--screenshot"},
        // A table index is read strictly and must lie inside the table.
        {"--headless --trace-vars snowflakes[4194967296].x", 2, "snowflakes[4194967296].x"},
        {"--headless --trace-vars creatures[4294967295].x", 2, "creatures[4294967295].x"},
        {"--headless --trace-vars creatures[6].x", 2, "records 0 to 5"},
        {"--headless --trace-vars creatures[-1].x", 2, "creatures[-1].x"},
        {"--headless --trace-vars creatures[02].x", 2, "creatures[02].x"},
        {"--headless --input /", 2, "/ (it is not a file)"},
        {"--headless --input /no/such/script", 2, "/no/such/script"},
    };
    for (const Case& c : cases) {
        // Each run truncates the log they share, so a message found in it can't be left over from
        // the case before.
        EXPECT_EQ(run_game(dir, c.args, log), c.status) << c.args;
        EXPECT_NE(read_file(log).find(c.message), std::string::npos) << c.args << ": " << read_file(log);
    }
    // A malformed script line stops the run and names the line.
    const std::string script = tmp("bad-script.txt");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs("# fine\n3 key esc down\n5 key hyperspace down\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(run_game(dir, "--headless --input " + script, log), 2);
    EXPECT_NE(read_file(log).find(":3:"), std::string::npos) << read_file(log);
}

TEST(EndToEnd, AMissingDataFileIsNamedAndNothingIsWritten) {
    GameDir dir("1\r\n");
    fs::remove(dir.path + "/data/zelvan.dat");
    const std::string log = tmp("missing.log");
    EXPECT_NE(run_game(dir, "--headless --ticks 5", log), 0);
    EXPECT_NE(read_file(log).find("zelvan.dat"), std::string::npos) << read_file(log);
    // The progress file must keep its exact bytes, line ending included, after the failed start.
    EXPECT_EQ(dir.read_progress(), "1\r\n");
}

TEST(EndToEnd, EscapeInTheMenuEndsTheRun) {
    GameDir dir;
    const std::string script = tmp("esc.txt"), t = tmp("esc.jsonl");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        // No line lets the key go, so ESC is still down when the lock set by the title runs out,
        // and it then closes the menu as well.
        std::fputs("1 key esc down\n", f);
        std::fclose(f);
    }
    // The run was to reach tick 100: a game that closes before says so.
    ASSERT_EQ(run_game(dir, "--headless --ticks 100 --input " + script + " --trace " + t, tmp("esc.log")), 3);
    EXPECT_EQ(read_lines(t).size(), 21u);  // title, then 20 ticks of lock
}
