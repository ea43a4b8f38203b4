// Recording a game as an input script and replaying it: the script format
// both ways, the pause on focus loss, and a scripted window run recorded and
// replayed headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input.h"
#include "platform/journal.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

TEST(Record, EveryEventKindFormatsBackToItsScriptLine) {
    const std::string lines[] = {
        "1 key esc down", "2 key a up",          "3 key 7 down",          "4 key f2 up",
        "5 key enter down", "6 move 0 767",      "7 press left 100 150",  "8 release right 5 6",
        "9 press middle 1 2", "10 wheel +1",     "11 wheel -1",           "12 focus lost",
    };
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    const auto events = parse_input_script(text, "t");
    ASSERT_EQ(events.size(), std::size(lines));
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(format_script_event(events[i]), lines[i]);
    EXPECT_THROW(parse_input_script("3 focus found\n", "t"), std::runtime_error);
}

// A script's ticks run up to ten hours of play; one naming a tick past that
// is damaged and refused by its line, before anything runs.
TEST(Record, AScriptTickPastTenHoursOfPlayIsRefused) {
    EXPECT_EQ(max_script_tick, 1800000);
    struct Case {
        const char* script;
        const char* said;  // "" when read
    } cases[] = {
        {"1 key esc down\n1800000 key esc up\n", ""},
        {"1 key esc down\n1800001 key esc up\n", "t:2: tick 1800001 is past the last a script may name, 1800000"},
        {"999999999 key esc down\n", "t:1: tick 999999999 is past"},
        {"# only a comment at 999999999\n", ""},
    };
    for (const Case& c : cases) {
        std::string said;
        try {
            parse_input_script(c.script, "t");
        } catch (const std::runtime_error& e) {
            said = e.what();
        }
        if (*c.said) EXPECT_EQ(said.rfind(c.said, 0), 0u) << c.script << ": " << said;
        else EXPECT_EQ(said, "") << c.script;
    }
    // The game says so in one line and runs nothing (exit 2).
    GameDir dir;
    const std::string base = (fs::temp_directory_path() / ("vysadek-far-" + std::to_string(::getpid()))).string();
    std::ofstream(base + ".txt") << "2 key esc down\n999999999 key esc up\n";
    EXPECT_EQ(run_program(std::string(VYSADEK_BINARY) + " --game-dir " + dir.path + " --headless --input " + base +
                          ".txt >" + base + ".log 2>&1"),
              2);
    const auto lines = read_lines(base + ".log");
    ASSERT_EQ(lines.size(), 1u) << read_file(base + ".log");
    EXPECT_NE(lines[0].find(base + ".txt:2: tick 999999999 is past"), std::string::npos) << lines[0];
    std::remove((base + ".txt").c_str());
    std::remove((base + ".log").c_str());
}

// Whatever a traced text holds, the trace stays valid JSON: every control
// character escaped, every byte that starts no UTF-8 character U+FFFD.
TEST(Record, TracedTextsAreValidJsonWhateverTheyHold) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Boj o život..", "\"Boj o život..\""},
        {"↑ ↓ 𝄞 \"q\" \\", "\"↑ ↓ 𝄞 \\\"q\\\" \\\\\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\x1b]0;title\x07\x1b[31m", "\"\\u001b]0;title\\u0007\\u001b[31m\""},
        {"\t\r\n\x7f", "\"\\u0009\\u000d\\u000a\\u007f\""},
        {"\xc2\x9b" "2J", "\"\\u009b2J\""},                        // C1: the terminal's CSI
        {"li\x80" "fe", "\"li\\ufffdfe\""},                       // a stray continuation byte
        {"lif\xc5", "\"lif\\ufffd\""},                            // a character cut off
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                        // an overlong slash
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},              // a surrogate
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},    // past U+10FFFF
        {"\xff\xfe\xc3\xa1", "\"\\ufffd\\ufffdá\""},                // then a whole letter
    };
    for (const Case& c : cases) EXPECT_EQ(plat::json_string(c.in), c.out) << c.in;
}

TEST(Record, LosingTheFocusPausesOnlyPlay) {
    GameDir dir;
    struct Case {
        const char* screen;
        void (*set)();
        bool paused_after;
    } cases[] = {
        {"play", [] {}, true},
        {"title", [] { game.title_screen = true; }, false},
        {"menu", [] { game.in_menu = true; }, false},
        {"quit prompt", [] { game.quit_prompt = true; }, false},
        {"loading screen", [] { game.loading_frames = 10; }, false},
        {"already paused", [] { game.paused = true; }, true},
    };
    start_game(dir);
    for (const Case& c : cases) {
        start_level_directly(1);
        game.paused = game.quit_prompt = false;
        c.set();
        focus_lost();
        EXPECT_EQ(game.paused, c.paused_after) << c.screen;
    }
    // The pause is the game's own: P (or ESC) resumes at once, as no key
    // lock was set by the focus.
    for (int vk : {plat::vk_letter('p'), int(plat::VK_ESCAPE)}) {
        start_level_directly(1);
        game.paused = game.quit_prompt = false;
        ticks(25);
        focus_lost();
        tick();
        EXPECT_TRUE(game.paused);
        press_key(vk);
        tick();
        release_all();
        EXPECT_FALSE(game.paused) << vk;
        EXPECT_FALSE(game.quit_prompt) << vk;
    }
}

// A window under SDL's dummy video driver plays a script as if typed, records
// what the game consumed and traces every tick; the recording replayed
// headless gives the same trace, byte for byte.
TEST(Record, AWindowRunRecordedReplaysHeadlessTickForTick) {
    GameDir dir;
    const std::string base = (fs::temp_directory_path() / ("vysadek-rec-" + std::to_string(::getpid()))).string();
    const std::string script = source_dir() + "/tests/replays/pause-and-quit.txt";
    const std::string rec = base + ".txt", wtrace = base + "-window.jsonl", htrace = base + "-headless.jsonl",
                      log = base + ".log";
    const std::string game_cmd = std::string(VYSADEK_BINARY) + " --game-dir " + dir.path +
                                 " --trace-vars level,title_screen,in_menu,menu_mouse_x,menu_mouse_y,loading_frames,"
                                 "soldier_x,soldier_y,on_ground,jump_phase,weapon,aim,paused,quit_prompt,key_delay";
    ASSERT_EQ(run_program("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + game_cmd + " --windowed --input " +
                          script + " --record " + rec + " --trace " + wtrace + " >" + log + " 2>&1"),
              0)
        << read_file(log);
    const auto wlines = read_lines(wtrace);
    ASSERT_EQ(wlines.size(), 455u);  // ESC in the menu closed the window at tick 455
    EXPECT_EQ(json_field(wlines[353], "paused"), "false");
    EXPECT_EQ(json_field(wlines[354], "paused"), "true");  // the focus went before tick 355
    EXPECT_EQ(json_field(wlines[379], "paused"), "false");
    EXPECT_EQ(json_field(wlines[454], "in_menu"), "true");
    // Down, down, down (past 500: the game sends the pointer to the top, an
    // up), down: the move the game made itself is not recorded.
    EXPECT_EQ(json_field(wlines[347], "aim"), "6");

    const std::string recorded = read_file(rec);
    EXPECT_EQ(recorded.rfind("# Výsadek " VYSADEK_VERSION, 0), 0u) << recorded;
    EXPECT_NE(recorded.find("Starting level: none"), std::string::npos);
    EXPECT_NE(recorded.find("\n355 focus lost\n"), std::string::npos);
    EXPECT_NE(recorded.find("\n#! run: --ticks 455\n"), std::string::npos);

    ASSERT_EQ(run_program(game_cmd + " --headless --ticks 455 --input " + rec + " --trace " + htrace + " >" + log +
                          " 2>&1"),
              0)
        << read_file(log);
    EXPECT_EQ(read_file(htrace), read_file(wtrace));
    for (const auto& f : {rec, wtrace, htrace, log}) std::remove(f.c_str());
}

// --ticks ends a window run as it ends a headless one; 0 ticks is start-up only.
TEST(Record, AWindowRunEndsAfterTheTicksAsked) {
    GameDir dir;
    const std::string base = (fs::temp_directory_path() / ("vysadek-ticks-" + std::to_string(::getpid()))).string();
    for (int ticks : {0, 1, 3}) {
        const std::string trace = base + ".jsonl", log = base + ".log";
        ASSERT_EQ(run_program("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(VYSADEK_BINARY) +
                              " --game-dir " + dir.path + " --windowed --ticks " + std::to_string(ticks) +
                              " --trace " + trace + " >" + log + " 2>&1"),
                  0)
            << read_file(log);
        EXPECT_EQ(read_lines(trace).size(), size_t(ticks));
        std::remove(trace.c_str());
        std::remove(log.c_str());
    }
}

// A recording carries the progress it started from, and a headless replay
// starts from that, in memory: mission 2 chosen with progress 2 replays the
// same on a game folder that has only mission 1 open, and leaves its file.
TEST(Record, ARecordingReplaysWithTheProgressItWasMadeWith) {
    GameDir made("2\r\n"), fresh("1\r\n");
    const std::string base = (fs::temp_directory_path() / ("vysadek-recprog-" + std::to_string(::getpid()))).string();
    const std::string script = base + "-in.txt", rec = base + ".txt", log = base + ".log";
    std::ofstream(script) << "2 key esc down\n3 key esc up\n30 move 500 150\n31 move 502 152\n"
                             "40 press left 502 152\n41 release left 502 152\n";
    auto run = [&](const GameDir& dir, const std::string& input, const std::string& extra, const std::string& trace) {
        return run_program(std::string(VYSADEK_BINARY) + " --game-dir " + dir.path +
                           " --headless --ticks 60 --trace-vars level,in_menu,levels_open --input " + input +
                           " --trace " + trace + " " + extra + " >" + log + " 2>&1");
    };
    ASSERT_EQ(run(made, script, "--progress " + made.progress_path() + " --record " + rec, base + "-a.jsonl"), 0)
        << read_file(log);
    EXPECT_NE(read_file(rec).find("\n#! progress: 2\\r\\n\n"), std::string::npos) << read_file(rec);
    EXPECT_EQ(json_field(read_lines(base + "-a.jsonl").back(), "level"), "2");  // the click was taken
    ASSERT_EQ(run(fresh, rec, "", base + "-b.jsonl"), 0) << read_file(log);
    EXPECT_EQ(read_file(base + "-b.jsonl"), read_file(base + "-a.jsonl"));
    EXPECT_EQ(fresh.read_progress(), "1\r\n");
    for (const std::string& f : {script, rec, log, base + "-a.jsonl", base + "-b.jsonl"}) std::remove(f.c_str());
}
