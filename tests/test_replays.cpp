// Every input script under tests/replays/ that carries "#!" lines is played
// by the real game binary with the real data, and its expectations are
// checked against the trace. A replay pins the game's rules to the tick: when
// a rule moves, the replay breaks, and that is what it is for.
//
// The lines a script may carry:
//   #! run: ARGS               arguments for the headless runner (--level N,
//                              --ticks N)
//   #! progress: TEXT          the progress file to start from (default 1)
//   #! expect: level N at T    level N is first current at tick T
//   #! expect: alive           the soldier never dies
//   #! expect: won at T        game_won first set at tick T
//   #! expect: menu at T       the menu first returns at tick T (after play)
//   #! expect: VAR = V at T    a traced variable or table field at tick T
//   #! expect: event TEXT at T the journal of tick T holds TEXT
//   #! expect: progress TEXT   the progress file at the end ("\r\n" written \r\n)
//   #! screenshot: T           keeps the frame of tick T (for a look by eye)
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Expect {
    enum Kind { Level, Alive, Won, Menu, Var, Event, Progress } kind;
    std::string name, value;
    int tick = 0;
    std::string text;  // the line, for messages
};

struct Replay {
    std::string file, run, progress = "1\r\n";
    std::vector<Expect> expects;
    std::vector<int> screenshots;
};

std::string unescape(std::string s) {
    for (size_t p; (p = s.find("\\r")) != std::string::npos;) s.replace(p, 2, "\r");
    for (size_t p; (p = s.find("\\n")) != std::string::npos;) s.replace(p, 2, "\n");
    return s;
}

Replay parse(const std::string& file) {
    Replay r;
    r.file = file;
    static const std::regex level(R"(level (\d+) at (\d+))"), won(R"(won at (\d+))"),
        menu(R"(menu at (\d+))"), var(R"(([\w\[\]\.]+) = (\S+) at (\d+))"),
        event(R"(event (.+) at (\d+))"), progress(R"(progress (\S+))");
    for (const std::string& raw : read_lines(file)) {
        std::string line = raw;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#! ", 0) != 0) continue;
        line = line.substr(3);
        auto value = [&](const char* key) {
            return line.rfind(key, 0) == 0 ? line.substr(std::string(key).size()) : std::string();
        };
        std::smatch m;
        if (!value("run: ").empty()) {
            r.run = value("run: ");
        } else if (!value("progress: ").empty()) {
            r.progress = unescape(value("progress: "));
        } else if (!value("screenshot: ").empty()) {
            r.screenshots.push_back(std::stoi(value("screenshot: ")));
        } else if (std::string e = value("expect: "); !e.empty()) {
            Expect x{};
            x.text = e;
            if (e == "alive") x.kind = Expect::Alive;
            else if (std::regex_match(e, m, level)) x = {Expect::Level, "level", m[1], std::stoi(m[2]), e};
            else if (std::regex_match(e, m, won)) x = {Expect::Won, "game_won", "true", std::stoi(m[1]), e};
            else if (std::regex_match(e, m, menu)) x = {Expect::Menu, "in_menu", "true", std::stoi(m[1]), e};
            else if (std::regex_match(e, m, progress)) x = {Expect::Progress, "", unescape(m[1]), 0, e};
            else if (std::regex_match(e, m, event)) x = {Expect::Event, "", m[1], std::stoi(m[2]), e};
            else if (std::regex_match(e, m, var)) x = {Expect::Var, m[1], m[2], std::stoi(m[3]), e};
            else ADD_FAILURE() << file << ": cannot read '#! expect: " << e << "'";
            r.expects.push_back(x);
        } else {
            ADD_FAILURE() << file << ": cannot read '#! " << line << "'";
        }
    }
    return r;
}

std::vector<std::string> replay_files() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(source_dir() + "/tests/replays")) {
        if (e.path().extension() != ".txt") continue;
        for (const std::string& line : read_lines(e.path().string()))
            if (line.rfind("#! run:", 0) == 0) {
                out.push_back(e.path().filename().string());
                break;
            }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class ReplayTest : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ReplayTest, PlaysAsRecorded) {
    const std::string file = source_dir() + "/tests/replays/" + GetParam();
    const Replay r = parse(file);
    ASSERT_FALSE(r.run.empty());
    GameDir dir(r.progress.c_str());
    const std::string base = (fs::temp_directory_path() / ("vysadek-replay-" + std::to_string(::getpid()) + "-" +
                                                           fs::path(GetParam()).stem().string()))
                                 .string();
    std::set<std::string> vars{"level", "soldier_dead", "game_won", "in_menu", "health"};
    bool events = false;
    for (const Expect& x : r.expects) {
        if (x.kind == Expect::Var) vars.insert(x.name);
        events |= x.kind == Expect::Event;
    }
    std::string var_list;
    for (const std::string& v : vars) var_list += (var_list.empty() ? "" : ",") + v;
    std::string args = "--headless " + r.run + " --input " + file + " --trace " + base + ".jsonl --trace-vars " +
                       var_list + (events ? " --trace-events" : "");
    for (int t : r.screenshots) args += " --screenshot " + std::to_string(t) + ":" + base + "-" + std::to_string(t) + ".png";
    // The replay's own progress file, so its end can be checked.
    const int rc = run_program(std::string(VYSADEK_BINARY) + " --game-dir " + dir.path + " --progress " +
                               dir.progress_path() + " " + args + " >" + base + ".log 2>&1");
    ASSERT_EQ(rc, 0) << read_file(base + ".log");
    const std::vector<std::string> lines = read_lines(base + ".jsonl");
    ASSERT_FALSE(lines.empty());
    auto at = [&](int tick) -> const std::string& {
        static const std::string none;
        return tick >= 1 && size_t(tick) <= lines.size() ? lines[tick - 1] : none;
    };
    auto first = [&](const std::string& var, const std::string& value, int from = 1) {
        for (size_t i = size_t(std::max(from, 1)) - 1; i < lines.size(); ++i)
            if (json_field(lines[i], var) == value) return int(i) + 1;
        return 0;
    };
    for (const Expect& x : r.expects) {
        switch (x.kind) {
            case Expect::Alive: {
                const int died = first("soldier_dead", "true");
                EXPECT_EQ(died, 0) << GetParam() << ": the soldier died at tick " << died << ": " << at(died);
                break;
            }
            case Expect::Level:
            case Expect::Won:
                EXPECT_EQ(first(x.name, x.value), x.tick) << GetParam() << ": " << x.text;
                break;
            case Expect::Menu:
                // The menu counts once play has begun (the start-up menu is
                // behind the title).
                EXPECT_EQ(first("in_menu", "true", first("in_menu", "false")), x.tick) << GetParam() << ": " << x.text;
                break;
            case Expect::Var:
                EXPECT_EQ(json_field(at(x.tick), x.name), x.value) << GetParam() << ": " << x.text;
                break;
            case Expect::Event:
                EXPECT_NE(json_field(at(x.tick), "events").find(x.value), std::string::npos)
                    << GetParam() << ": " << x.text;
                break;
            case Expect::Progress:
                EXPECT_EQ(dir.read_progress(), x.value) << GetParam() << ": " << x.text;
                break;
        }
    }
    for (int t : r.screenshots) {
        const std::string png = base + "-" + std::to_string(t) + ".png";
        EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 20000u) << png;  // a whole frame, not a blank one
        if (!HasFailure()) fs::remove(png);
    }
    if (!HasFailure()) {
        fs::remove(base + ".jsonl");
        fs::remove(base + ".log");
    }
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayTest, testing::ValuesIn(replay_files()),
                         [](const testing::TestParamInfo<std::string>& p) {
                             std::string n = fs::path(p.param).stem().string();
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
