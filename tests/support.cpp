#include "support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/error.h"
#include "platform/input.h"
#include "platform/journal.h"
#include "platform/system.h"
#include "shell/runner.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace testing_support {

std::string built_game_dir() { return VYSADEK_GAME_DIR; }
std::string source_dir() { return VYSADEK_SOURCE_DIR; }

GameDir::GameDir(const char* progress) {
    // The counter separates folders made within one process; the start time is fixed on first use
    // and shared by them.
    static std::atomic<int> counter{0};
    // The start time besides the process id: Wine hands out the same ids run
    // after run, and on Windows a folder whose files the game still holds
    // open (the fonts) outlives its test.
    static const long long started = std::chrono::system_clock::now().time_since_epoch().count();
    path = (fs::temp_directory_path() / ("vysadek-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(started) + "-" + std::to_string(counter++)))
               .string();
    // Creating a link fails where the name already exists, so leftovers go first. These calls
    // throw on failure, so a test cannot run on a half-built folder.
    fs::remove_all(path);
    fs::create_directories(path + "/data");
#ifdef _WIN32
    // Symbolic links need a privilege on Windows; hard links to the files
    // (folders and all) do not.
    auto link = [](const fs::path& from, const fs::path& to) {
        // A hard link needs both names on one volume. The folder branch goes one level deep, so a
        // linked folder must hold plain files, not further folders.
        if (!fs::is_directory(from)) return fs::create_hard_link(from, to);
        fs::create_directory(to);
        for (const auto& e : fs::directory_iterator(from)) fs::create_hard_link(e.path(), to / e.path().filename());
    };
    auto link_dir = link;
#else
    auto link = [](const fs::path& from, const fs::path& to) { fs::create_symlink(from, to); };
    auto link_dir = [](const fs::path& from, const fs::path& to) { fs::create_directory_symlink(from, to); };
#endif
    for (const auto& e : fs::directory_iterator(built_game_dir() + "/data")) {
        // Linking the progress file would let a test write through to the built data.
        if (e.path().filename() == "al0.dat") continue;
        link(e.path(), path + "/data/" + e.path().filename().string());
    }
    link_dir(built_game_dir() + "/levely", path + "/levely");
    if (progress) {
        // Binary mode keeps "\r\n" as given; text mode on Windows would write "\r\r\n".
        std::ofstream f(progress_path(), std::ios::binary);
        f << progress;
    }
}

GameDir::~GameDir() {
    // The error_code form does not throw, so a folder still in use cannot end the process from a
    // destructor. Links are removed without touching their targets.
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string GameDir::read_progress() const {
    std::ifstream f(progress_path(), std::ios::binary);
    if (!f) return "<missing>";
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> temporaries_beside(const std::string& path) {
    const fs::path p(path);
    const std::string stem = p.filename().string() + ".";
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(p.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() > stem.size() + 4 && name.compare(0, stem.size(), stem) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0)
            found.push_back(name);
    }
    return found;
}

namespace {
bool g_initialised = false;

// The test process closes what it opened, so a leak checker sees only real
// leaks.
struct CloseAtEnd : testing::Environment {
    void TearDown() override {
        if (g_initialised) plat::shutdown();
        g_initialised = false;
    }
};
// Registration happens during static initialisation, before the tests run. The framework owns and
// deletes the environment.
[[maybe_unused]] testing::Environment* const g_close_at_end =
    testing::AddGlobalTestEnvironment(new CloseAtEnd);
}  // namespace

void start_game(const GameDir& dir) {
    if (!g_initialised) {
        plat::Options o;
        o.headless = true;
        plat::init(o);
        g_initialised = true;
    }
    plat::set_game_dir(dir.path);
    plat::release_all_keys();
    plat::InputEvent m;
    while (plat::pop_mouse_event(m)) {
    }
    plat::music_take_completion();
    plat::journal().enabled = false;
    plat::journal().events.clear();
    game = Game{};
    create();
    init();
}

void tick() {
    deliver_events();
    Timer1Timer();
    plat::advance_silent_time(20);
}

void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
}

// The journal is off afterwards even if the caller had turned it on.
std::vector<std::string> tick_events() {
    plat::journal().enabled = true;
    plat::journal().events.clear();
    tick();
    plat::journal().enabled = false;
    return plat::journal().events;
}

bool has_event(const std::vector<std::string>& events, const std::string& fragment) {
    for (const auto& e : events)
        if (e.find(fragment) != std::string::npos) return true;
    return false;
}

void press_key(int vk) { plat::key_event(vk, true); }
void release_key(int vk) { plat::key_event(vk, false); }
void release_all() { plat::release_all_keys(); }

plat::Bitmap make_map(const std::vector<Rect>& solid, int w, int h) {
    // White is open and black is solid, stored row by row. Rectangles are clipped to the map:
    // {600, 0, 1024, 768} leaves x 599 open and makes x 600 solid.
    std::vector<uint32_t> px(size_t(w) * h, 0xFFFFFF);
    for (const Rect& r : solid)
        for (int y = std::max(0, r.y0); y < std::min(h, r.y1); ++y)
            for (int x = std::max(0, r.x0); x < std::min(w, r.x1); ++x) px[size_t(y) * w + x] = 0;
    plat::Bitmap b;
    b.assign(w, h, std::move(px));
    return b;
}

int run_program(const std::string& command_line) {
    int status = std::system(command_line.c_str());
    // Checked before decoding, since -1 is no wait status and would come out as an ordinary exit
    // code.
    if (status == -1) return -1;
#ifdef WEXITSTATUS
    return WEXITSTATUS(status);
#else
    return status;
#endif
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream f(path, std::ios::binary);
    // Only "\n" is stripped, so a line from a CRLF file keeps its "\r".
    for (std::string line; std::getline(f, line);) out.push_back(line);
    return out;
}

// Takes the text after the first match of the quoted name and colon, up to a comma or closing
// bracket outside nested values. From {"a":[1,2],"b":3}, field a gives [1,2] because the inner
// comma is at depth 1. Strings keep their quotes, and an absent field gives "".
std::string json_field(const std::string& line, const std::string& field) {
    std::string key = "\"" + field + "\":";
    auto p = line.find(key);
    if (p == std::string::npos) return "";
    p += key.size();
    auto end = p;
    int depth = 0;
    bool in_string = false;
    for (; end < line.size(); ++end) {
        char c = line[end];
        if (in_string) {
            // Steps over the escaped character, so \" does not end the string.
            if (c == '\\') ++end;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '[' || c == '{') ++depth;
        else if (c == ']' || c == '}') {
            // At depth 0 this bracket closes the object around the value, as after the last field.
            if (depth == 0) break;
            --depth;
        } else if (c == ',' && depth == 0) break;
    }
    return line.substr(p, end - p);
}

}  // namespace testing_support
