#include "shell/runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "levels/levels.h"
#include "platform/display.h"
#include "platform/filenames.h"
#include "platform/input.h"
#include "platform/journal.h"
#include "platform/main_loop.h"
#include "platform/pictures.h"
#include "platform/progress.h"
#include "platform/signals.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/texts.h"
#include "shell/shell.h"
#include "state/data.h"

namespace {

int key_code(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return plat::vk_letter(name[0]);
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return plat::vk_digit(name[0] - '0');
    if (name == "esc") return plat::VK_ESCAPE;
    if (name == "up") return plat::VK_UP;
    if (name == "down") return plat::VK_DOWN;
    if (name == "left") return plat::VK_LEFT;
    if (name == "right") return plat::VK_RIGHT;
    if (name == "space") return plat::VK_SPACE;
    if (name == "enter") return plat::VK_RETURN;
    if (name == "f2") return plat::VK_F2;
    return -1;
}

std::string key_name(int vk) {
    if (vk >= plat::vk_letter('a') && vk <= plat::vk_letter('z')) return std::string(1, char('a' + vk - plat::vk_letter('a')));
    if (vk >= plat::vk_digit(0) && vk <= plat::vk_digit(9)) return std::string(1, char('0' + vk - plat::vk_digit(0)));
    for (const char* n : {"esc", "up", "down", "left", "right", "space", "enter", "f2"})
        if (key_code(n) == vk) return n;
    return "";
}

int button_code(const std::string& name) {
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "middle") return 2;
    return -1;
}

}  // namespace

std::vector<std::string> default_trace_vars() {
    return {"level", "section", "world_x", "world_y", "scroll_step", "soldier_x", "soldier_y",
            "facing", "health", "soldier_dead", "on_ground", "jump_phase", "fall_speed", "weapon",
            "weapons_owned", "title_screen", "in_menu", "paused", "quit_prompt", "loading_frames",
            "death_frames", "key_delay", "levels_open", "game_won"};
}

std::vector<ScriptEvent> parse_input_script(const std::string& text, const std::string& name) {
    std::vector<ScriptEvent> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            return std::runtime_error(name + ":" + std::to_string(n) + ": " + why);
        };
        auto number = [&](const std::string& s) {
            size_t used = 0;
            long long v = 0;
            try {
                v = std::stoll(s, &used);
            } catch (...) {
                throw bad("'" + s + "' is not a number");
            }
            if (used != s.size() || v < -1000000000LL || v > 1000000000LL)
                throw bad("'" + s + "' is not a number");
            return int(v);
        };
        ScriptEvent e;
        e.tick = number(w[0]);
        if (e.tick < 1) throw bad("ticks count from 1");
        if (!out.empty() && e.tick < out.back().tick) throw bad("events must be in tick order");
        if (w.size() < 2) throw bad("an event needs a kind");
        const std::string& kind = w[1];
        if (kind == "key") {
            if (w.size() != 4) throw bad("expected: T key NAME down|up");
            e.kind = ScriptEvent::Key;
            e.vk = key_code(w[2]);
            if (e.vk < 0) throw bad("unknown key '" + w[2] + "'");
            if (w[3] != "down" && w[3] != "up") throw bad("a key goes down or up");
            e.down = w[3] == "down";
        } else if (kind == "move") {
            if (w.size() != 4) throw bad("expected: T move X Y");
            e.kind = ScriptEvent::Move;
            e.x = number(w[2]);
            e.y = number(w[3]);
        } else if (kind == "press" || kind == "release") {
            if (w.size() != 5) throw bad("expected: T " + kind + " left|right|middle X Y");
            e.kind = kind == "press" ? ScriptEvent::Press : ScriptEvent::Release;
            e.button = button_code(w[2]);
            if (e.button < 0) throw bad("unknown button '" + w[2] + "'");
            e.x = number(w[3]);
            e.y = number(w[4]);
        } else if (kind == "wheel") {
            if (w.size() != 3 || (w[2] != "+1" && w[2] != "-1")) throw bad("expected: T wheel +1|-1");
            e.kind = ScriptEvent::Wheel;
            e.wheel = w[2] == "+1" ? 1 : -1;
        } else if (kind == "focus") {
            if (w.size() != 3 || w[2] != "lost") throw bad("expected: T focus lost");
            e.kind = ScriptEvent::FocusLost;
        } else {
            throw bad("unknown event '" + kind + "'");
        }
        out.push_back(e);
    }
    return out;
}

std::optional<std::string> script_progress(const std::string& text) {
    std::istringstream in(text);
    std::optional<std::string> found;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#! progress: ", 0) != 0) continue;
        std::string v = line.substr(13);
        for (size_t p; (p = v.find("\\r")) != std::string::npos;) v.replace(p, 2, "\r");
        for (size_t p; (p = v.find("\\n")) != std::string::npos;) v.replace(p, 2, "\n");
        found = v;
    }
    return found;
}

std::string format_script_event(const ScriptEvent& e) {
    static const char* const buttons[] = {"left", "right", "middle"};
    const std::string t = std::to_string(e.tick) + " ";
    const std::string at = " " + std::to_string(e.x) + " " + std::to_string(e.y);
    switch (e.kind) {
        case ScriptEvent::Key: return t + "key " + key_name(e.vk) + (e.down ? " down" : " up");
        case ScriptEvent::Move: return t + "move" + at;
        case ScriptEvent::Press: return t + "press " + buttons[e.button] + at;
        case ScriptEvent::Release: return t + "release " + buttons[e.button] + at;
        case ScriptEvent::Wheel: return t + (e.wheel > 0 ? "wheel +1" : "wheel -1");
        case ScriptEvent::FocusLost: return t + "focus lost";
    }
    return t;
}

void deliver_events() {
    plat::InputEvent m;
    while (plat::pop_mouse_event(m)) {
        switch (m.kind) {
            case plat::InputEvent::Move: mouse_move(m.x, m.y); break;
            case plat::InputEvent::Press: down(m.button, m.x, m.y); break;
            case plat::InputEvent::Release: up(m.button, m.x, m.y); break;
            case plat::InputEvent::Wheel: wheel(m.wheel); break;
            case plat::InputEvent::Key: plat::key_event(m.vk, m.down); break;
            case plat::InputEvent::FocusLost: focus_lost(); break;
        }
    }
    if (plat::music_take_completion()) notify();
}

// A run started in a level: the rest of its pictures, and the menu's, once
// its first tick has shown the first view.
static void after_first_tick(int level) {
    if (!level) return;
    unpack_level_pictures();
    unpack_menu_soon();
}

void start_level_directly(int n) {
    game.title_screen = false;
    game.in_menu = false;
    game.key_delay = 20;
    call_loader(n);
    game.loading_frames = 0;
    // No loading card covers the unpacking: what the first tick shows is
    // unpacked before it, the rest after it (after_first_tick).
    unpack_first_view();
}

namespace {

plat::InputEvent to_input(const ScriptEvent& e) {
    plat::InputEvent m;
    m.x = e.x;
    m.y = e.y;
    m.button = e.button;
    m.wheel = e.wheel;
    m.vk = e.vk;
    m.down = e.down;
    switch (e.kind) {
        case ScriptEvent::Key: m.kind = plat::InputEvent::Key; break;
        case ScriptEvent::Move: m.kind = plat::InputEvent::Move; break;
        case ScriptEvent::Press: m.kind = plat::InputEvent::Press; break;
        case ScriptEvent::Release: m.kind = plat::InputEvent::Release; break;
        case ScriptEvent::Wheel: m.kind = plat::InputEvent::Wheel; break;
        case ScriptEvent::FocusLost: m.kind = plat::InputEvent::FocusLost; break;
    }
    return m;
}

ScriptEvent to_script(const plat::InputEvent& m, int64_t tick) {
    ScriptEvent e;
    e.tick = int(tick);
    e.x = m.x;
    e.y = m.y;
    e.button = m.button;
    e.wheel = m.wheel;
    e.vk = m.vk;
    e.down = m.down;
    switch (m.kind) {
        case plat::InputEvent::Key: e.kind = ScriptEvent::Key; break;
        case plat::InputEvent::Move: e.kind = ScriptEvent::Move; break;
        case plat::InputEvent::Press: e.kind = ScriptEvent::Press; break;
        case plat::InputEvent::Release: e.kind = ScriptEvent::Release; break;
        case plat::InputEvent::Wheel: e.kind = ScriptEvent::Wheel; break;
        case plat::InputEvent::FocusLost: e.kind = ScriptEvent::FocusLost; break;
    }
    return e;
}

void apply(const ScriptEvent& e) {
    if (e.kind == ScriptEvent::Key) {
        plat::key_event(e.vk, e.down);
        return;
    }
    if (e.kind == ScriptEvent::Move) plat::set_pointer_position(e.x, e.y);
    plat::push_mouse_event(to_input(e));
    // Handlers run at once, in file order; a pointer move they cause follows
    // before the next event.
    deliver_events();
}

// --trace: one JSON object per tick.
class Tracer {
public:
    explicit Tracer(const RunOptions& o) : o_(o) {}
    bool open() {
        plat::journal().enabled = o_.trace_events;
        if (o_.trace_file.empty()) return true;
        f_.open(plat::native_path(o_.trace_file), std::ios::binary | std::ios::trunc);
        if (!f_) std::fprintf(stderr, "vysadek: cannot write %s\n", o_.trace_file.c_str());
        return bool(f_);
    }
    // After the tick ran; starts the journal of the next one.
    void tick_done(int64_t tick) {
        if (f_.is_open()) {
            std::string line = "{\"tick\":" + std::to_string(tick);
            for (const auto& v : o_.trace_vars) line += "," + plat::json_string(v) + ":" + variable_json(v);
            if (o_.trace_events) {
                line += ",\"events\":[";
                for (size_t i = 0; i < plat::journal().events.size(); ++i)
                    line += (i ? "," : "") + plat::journal().events[i];
                line += "]";
            }
            f_ << line << "}\n";
            // In a window a tick is written as it ends, so the trace can be
            // followed while the game runs.
            if (!plat::headless()) f_.flush();
        }
        plat::journal().events.clear();
    }
    // False once a write has failed (a full disk): the run stops.
    bool ok() const { return !f_.is_open() || bool(f_); }
    // Closes the trace; false, with a line naming the file, when the last
    // writes failed.
    bool close() {
        if (!f_.is_open()) return true;
        f_.close();
        if (!f_.fail()) return true;
        std::fprintf(stderr, "vysadek: cannot write %s (is the disk full?)\n", o_.trace_file.c_str());
        return false;
    }

private:
    const RunOptions& o_;
    std::ofstream f_;
};

// --record: the input events the game consumed, as an input script. A
// write that fails (a full disk) stops the run with a line naming the file.
class Recorder {
public:
    bool open(const std::string& path, int level, const char* where) {
        if (path.empty()) return true;
        path_ = path;
        f_.open(plat::native_path(path), std::ios::binary | std::ios::trunc);
        if (!f_) {
            std::fprintf(stderr, "vysadek: cannot write %s\n", path.c_str());
            return false;
        }
        level_ = level;
        // The language the run starts in: the settings screen may change it
        // on the way, and the replay changes it the same way.
        language_ = plat::language();
        // The progress the run starts from decides which missions the menu
        // opens, so a replay starts from the same (in memory).
        f_ << "# Výsadek " VYSADEK_VERSION ", a game recorded " << where << ".\n"
           << "# Starting level: " << (level ? std::to_string(level) : std::string("none (the title picture)"))
           << "\n"
           << "#! progress: " << game.levels_open << "\\r\\n\n";
        f_.flush();
        if (ok()) return true;
        std::fprintf(stderr, "vysadek: cannot write %s (is the disk full?)\n", path_.c_str());
        return false;
    }
    void add(const ScriptEvent& e) {
        if (f_.is_open()) f_ << format_script_event(e) << "\n";
    }
    void tick_done() {
        if (f_.is_open()) f_.flush();  // a crash keeps the run up to its last tick
    }
    bool ok() const { return !f_.is_open() || bool(f_); }
    // Ends the recording with its run line; false, with a line naming the
    // file, when a write failed.
    bool finish(int64_t ticks) {
        if (!f_.is_open()) return true;
        // The run line serves a copy under tests/replays/ as it is.
        // A headless run is Czech unless told: another language is named,
        // so the replay draws what the player saw.
        const std::string args = (level_ ? "--level " + std::to_string(level_) + " " : std::string()) +
                                 (language_ != "cs" ? "--lang " + language_ + " " : std::string()) +
                                 "--ticks " + std::to_string(ticks);
        f_ << "# Ran " << ticks << " ticks. Replay: vysadek --headless " << args << " --input FILE\n"
           << "#! run: " << args << "\n";
        f_.close();
        if (!f_.fail()) return true;
        std::fprintf(stderr, "vysadek: cannot write %s (is the disk full?)\n", path_.c_str());
        return false;
    }

private:
    std::ofstream f_;
    std::string path_;
    int level_ = 0;
    std::string language_ = "cs";
};

// Screenshots asked for ticks the run never reached are said, not dropped.
void warn_missed_screenshots(const RunOptions& o, int64_t last_tick) {
    for (const auto& s : o.screenshots)
        if (s.first > last_tick)
            std::fprintf(stderr, "vysadek: no screenshot %s: the run ended at tick %lld, before tick %lld\n",
                         s.second.c_str(), static_cast<long long>(last_tick), static_cast<long long>(s.first));
}

}  // namespace

int run_headless(const HeadlessOptions& o) {
    if (o.level) start_level_directly(o.level);
    int64_t ticks = o.ticks;
    if (ticks < 0) ticks = o.input.empty() ? 1 : std::max<int64_t>(1, o.input.back().tick);
    Tracer trace(o);
    Recorder rec;
    if (!trace.open() || !rec.open(o.record_file, o.level, "headless")) return 1;
    // SIGINT, SIGTERM and SIGHUP end the run between two ticks, so the trace
    // and the recording end with whole lines, as a window's run does.
    plat::catch_stop_signals();
    size_t next = 0;
    int64_t ran = 0;
    bool closed = false;
    for (int64_t tick = 1; tick <= ticks && !plat::stop_signal(); ++tick) {
        while (next < o.input.size() && o.input[next].tick == tick) {
            rec.add(o.input[next]);
            apply(o.input[next++]);
        }
        deliver_events();
        bool shot_wanted = false;
        for (const auto& s : o.screenshots) shot_wanted |= s.first == tick;
        plat::set_capture(shot_wanted);
        Timer1Timer();
        if (tick == 1) after_first_tick(o.level);
        plat::advance_silent_time(20);
        ran = tick;
        trace.tick_done(tick);
        rec.tick_done();
        if (!trace.ok() || !rec.ok()) break;
        for (const auto& s : o.screenshots)
            if (s.first == tick) plat::save_screenshot(s.second);
        if (plat::window_closed()) {  // ESC in the main menu ends the program
            closed = true;
            break;
        }
    }
    bool ok = rec.finish(ran);
    ok = trace.close() && ok;
    warn_missed_screenshots(o, ran);
    if (!ok) return 1;
    if (int sig = plat::stop_signal()) {
        std::fprintf(stderr, "vysadek: stopped by signal %d after tick %lld\n", sig, static_cast<long long>(ran));
        return 128 + sig;
    }
    // A replay whose game ends before the tick it was recorded to run to has
    // gone another way than the recording: say so.
    if (closed && o.ticks >= 0 && ran < o.ticks) {
        std::fprintf(stderr, "vysadek: the game closed at tick %lld, before tick %lld that the run was to reach\n",
                     static_cast<long long>(ran), static_cast<long long>(o.ticks));
        return 3;
    }
    return 0;
}

int run_window(const RunOptions& options) {
    if (options.level) start_level_directly(options.level);
    // The run's state outlives this call: in a browser the loop's passes are
    // called back after it returned (see platform/main_loop.h).
    struct Run {
        explicit Run(const RunOptions& given) : o(given), trace(o) {}
        const RunOptions o;
        Tracer trace;
        Recorder rec;
        size_t next = 0;
        int64_t tick = 1, ran = 0;
        bool tick_prepared = false, was_in_menu = false;
        uint64_t next_ms = plat::milliseconds();
    };
    auto run = std::make_shared<Run>(options);
    if (!run->trace.open() || !run->rec.open(options.record_file, options.level, "in a window")) return 1;
    auto pass = [run]() -> plat::LoopPass {
        Run& r = *run;
        const RunOptions& o = r.o;
        plat::LoopPass over{plat::LoopPass::Over, 0};
        if (o.ticks == 0) return over;  // --ticks 0: start-up only
        if (!r.tick_prepared) {
            // The menu pointer starts where the game draws its own, so the
            // first move does not make it jump.
            if (game.in_menu && !r.was_in_menu) plat::set_pointer_position(game.menu_mouse_x, game.menu_mouse_y);
            r.was_in_menu = game.in_menu;
            plat::pointer_for_play(!game.in_menu && !game.title_screen);
            std::vector<plat::InputEvent> scripted;
            while (r.next < o.input.size() && o.input[r.next].tick == r.tick)
                scripted.push_back(to_input(o.input[r.next++]));
            plat::inject_events(scripted);
            // The settings screen is worked by the pad's cross and buttons (as
            // arrow keys, Enter and ESC); a stick there would also move rows.
            if (!settings_shown()) plat::pad_pointer_motion(game.in_menu || game.title_screen);
            r.tick_prepared = true;
        }
        if (!plat::pump_events()) return over;
        // The window's events reach the game one by one, as a replay delivers
        // them: each event's handlers (and a pointer move they cause) run
        // before the next event. They count for the coming tick.
        std::vector<plat::InputEvent> arrived;
        for (plat::InputEvent m; plat::pop_mouse_event(m);) arrived.push_back(m);
        for (const plat::InputEvent& m : arrived) {
            r.rec.add(to_script(m, r.tick));
            plat::push_mouse_event(m);
            deliver_events();
        }
        deliver_events();
        if (plat::milliseconds() < r.next_ms) return {plat::LoopPass::Waiting, r.next_ms};
        Timer1Timer();
        if (r.tick == 1) after_first_tick(o.level);
        r.ran = r.tick;
        plat::advance_silent_time(20);  // only when no sound device plays the music
        r.trace.tick_done(r.tick);
        r.rec.tick_done();
        if (!r.trace.ok() || !r.rec.ok()) return over;
        if (plat::window_closed() || r.tick == o.ticks) return over;
        ++r.tick;
        r.tick_prepared = false;
        r.next_ms += 20;
        // After a stall, carry on from now rather than catching up in a burst.
        if (plat::milliseconds() > r.next_ms + 20) r.next_ms = plat::milliseconds() + 20;
        return {plat::LoopPass::Ticked, r.next_ms};
    };
    auto finish = [run]() {
        bool ok = run->rec.finish(run->ran);  // a window closed between ticks ran one tick fewer than it counted
        ok = run->trace.close() && ok;
        warn_missed_screenshots(run->o, run->ran);
        return ok ? 0 : 1;
    };
    return plat::run_loop(pass, finish);
}

namespace {

using bench_clock = std::chrono::steady_clock;

double ms_since(bench_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(bench_clock::now() - t0).count();
}

// The mean, the 99th percentile and the longest of a line's ticks.
struct TickFigures {
    double mean = 0, p99 = 0, longest = 0;
};
TickFigures figures(std::vector<double> ms) {
    TickFigures f;
    if (ms.empty()) return f;
    double sum = 0;
    for (double v : ms) sum += v;
    f.mean = sum / double(ms.size());
    std::sort(ms.begin(), ms.end());
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    f.longest = ms.back();
    return f;
}
void print_line(const std::string& what, const std::vector<double>& ms, const std::string& note = "") {
    const TickFigures f = figures(ms);
    std::printf("%-34s %8.3f ms per tick, 99%% %7.3f, longest %7.3f ms (%zu ticks%s)\n", what.c_str(), f.mean,
                f.p99, f.longest, ms.size(), note.c_str());
}

// The time a page's frame leaves after its tick, which unpacks pictures
// that wait (nothing on the desktop, whose workers do it); not counted.
void idle_after_tick() { plat::unpack_waiting_pictures(plat::milliseconds() + 8); }

// One tick as a headless run plays it, timed: the events given for it, the
// handlers, the tick.
double timed_tick(const std::vector<ScriptEvent>& input, size_t& next, int64_t tick) {
    const auto t0 = bench_clock::now();
    while (next < input.size() && input[next].tick == tick) apply(input[next++]);
    deliver_events();
    Timer1Timer();
    const double ms = ms_since(t0);
    plat::advance_silent_time(20);
    idle_after_tick();
    return ms;
}

// The replays beside the program's source: tests/replays under the working
// folder, else two folders up from the program (a build's game folder).
std::string replays_folder() {
    for (const std::string& dir : {std::string("tests/replays"), plat::executable_dir() + "../../tests/replays"}) {
        std::ifstream probe(plat::native_path(dir + "/level1.txt"));
        if (probe) return dir;
    }
    return "";
}

// Every replay played through from a fresh game, as `--headless` plays it:
// the longest tick of each and over all. Says nothing without the replays.
void bench_replays() {
    const std::string dir = replays_folder();
    if (dir.empty()) return;
    std::vector<std::string> names;
    for (const std::string& n : plat::files_in(dir))
        if (n.size() > 4 && n.substr(n.size() - 4) == ".txt") names.push_back(n);
    std::sort(names.begin(), names.end());
    const std::string language = current_language();
    double longest = 0;
    std::string where;
    std::vector<double> all;
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = plat::read_whole_file(dir + "/" + name);
        const std::string text(bytes.begin(), bytes.end());
        int level = 0;
        int64_t ticks = -1;
        std::string lang = "cs";
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("#! run: ", 0) != 0) continue;
            std::istringstream words(line.substr(8));
            for (std::string w, v; words >> w;) {
                if (!(words >> v)) break;
                if (w == "--level") level = std::stoi(v);
                if (w == "--ticks") ticks = std::stoll(v);
                if (w == "--lang") lang = v;
            }
        }
        const std::vector<ScriptEvent> input = parse_input_script(text, name);
        if (ticks < 0) ticks = input.empty() ? 1 : input.back().tick;
        // A fresh game, as a new run starts one.
        plat::release_all_keys();
        for (plat::MouseEvent m; plat::pop_mouse_event(m);) {
        }
        plat::music_take_completion();
        const std::optional<std::string> progress = script_progress(text);
        plat::progress_in_memory(progress ? *progress : "1\r\n", name);
        set_language_for_run(lang);
        plat::use_language(current_language());
        game = Game{};
        create();
        init();
        if (level) start_level_directly(level);
        else unpack_title();
        std::vector<double> ms;
        size_t next = 0;
        for (int64_t tick = 1; tick <= ticks && !plat::window_closed(); ++tick) {
            ms.push_back(timed_tick(input, next, tick));
            if (tick == 1) after_first_tick(level);
            if (ms.back() > longest) {
                longest = ms.back();
                where = name.substr(0, name.size() - 4) + ", tick " + std::to_string(tick);
            }
        }
        plat::forget_close();
        const size_t at = size_t(std::max_element(ms.begin(), ms.end()) - ms.begin());
        print_line("replay " + name.substr(0, name.size() - 4), ms, ms.empty() ? "" : ", longest at " + std::to_string(at + 1));
        all.insert(all.end(), ms.begin(), ms.end());
    }
    set_language_for_run(language);
    plat::use_language(current_language());
    const TickFigures f = figures(all);
    std::printf("%-34s %8.3f ms (%s), 99%% %.3f ms, over %zu ticks\n", "every replay, longest tick", f.longest,
                where.c_str(), f.p99, all.size());
}

}  // namespace

int run_bench(int ticks) {
    // `each` runs before every tick: it keeps the scene busy and the soldier
    // alive, so every tick measured is a full one.
    auto measure = [&](const char* what, const std::function<void(int)>& each) {
        std::vector<double> ms;
        for (int i = 0; i < ticks; ++i) {
            const auto t0 = bench_clock::now();
            if (each) each(i);
            deliver_events();
            Timer1Timer();
            ms.push_back(ms_since(t0));
            plat::advance_silent_time(20);
        }
        print_line(what, ms);
    };
    // The shared lists unpacked, as a game has them once the title has
    // shown for a while.
    for (plat::PictureList* list : {&zelvan, &zbrane}) {
        list->unpack_soon();
        list->unpack_all();
    }
    game.title_screen = false;
    game.in_menu = true;
    game.menu_mouse_x = 100;
    game.menu_mouse_y = 150;
    measure("menu", nullptr);

    auto enter = [](int level) {
        start_level_directly(level);
        // Play as it goes on: every picture of the level unpacked.
        unpack_level_pictures();
        alien.unpack_all();
        poz.unpack_all();
        plat::release_all_keys();
        plat::key_event(plat::VK_RIGHT, true);
    };
    // Plain play: walking right, nothing fired.
    for (int level : {1, 2, 6}) {
        enter(level);
        char name[48];
        std::snprintf(name, sizeof name, "play, level %d", level);
        measure(name, [](int) { game.health = 200; });
    }

    // Each level with its creatures and set pieces awake, the soldier firing
    // the machine gun (kept loaded and alive).
    auto firing = [](int) {
        game.health = 200;
        game.soldier_dead = false;
        game.ammo_mg = 100;
        if (!game.trigger_held) {
            plat::MouseEvent m;
            m.kind = plat::MouseEvent::Press;
            m.button = 0;
            plat::push_mouse_event(m);
        }
    };
    for (int level = 1; level <= 6; ++level) {
        enter(level);
        game.weapons_owned = 4;
        game.weapon = 4;
        if (level == 2 || level == 6) game.world_x = -700;  // runners and wolves awake
        if (level == 3) game.rush_frames = 100;              // the rushers run
        if (level == 4) game.world_x = -400;                 // the biters awake
        if (level == 5) {
            plat::key_event(plat::VK_RIGHT, false);  // stay on the lift
            game.world_y = 400;                      // the devils are there
        }
        char name[48];
        std::snprintf(name, sizeof name, "level %d, creatures, firing", level);
        measure(name, firing);
    }

    // Combat at its busiest: all 11 bullets in flight, 11 bursts, the rocket,
    // a running explosion and a splash, in a scrolling level.
    enter(2);
    measure("combat, everything at once", [](int t) {
        game.health = 200;
        for (int i = 0; i < 11; ++i) {
            game.shots[i] = shot{100.0 + 80 * i, 200.0 + 10 * i, 25, 0, true, 1, 0};
            game.impacts[i] = shot{120.0 + 80 * i, 300, 0, 0, false, 0, 1 + (t + i) % 7};
        }
        game.rocket_x = 100 + (t * 20) % 900;
        game.rocket_y = 400;
        game.rocket_dir = 1;
        game.explosion_frame = 1 + t % 12;
        game.explosion_x = 600;
        game.explosion_y = 300;
        game.hurt_frame = 1 + t % 12;
    });
    plat::release_all_keys();

    // Entering each level from another one, as the menu does: the loader
    // (its lists, sounds and terrain), the loading card's 300 ticks, which
    // the pictures are unpacked behind, then the first tick of play. The
    // median of five entries each, and the longest loading-card tick.
    std::vector<double> load_ms[7], card_ms[7], first_ms[7];
    for (int round = 0; round < 5; ++round)
        for (int level : {2, 3, 4, 5, 6, 1}) {
            game.title_screen = false;
            game.in_menu = false;
            auto t0 = bench_clock::now();
            load_level(level);
            load_ms[level].push_back(ms_since(t0));
            std::vector<double> card;
            while (game.loading_frames > 0) {
                t0 = bench_clock::now();
                deliver_events();
                Timer1Timer();
                card.push_back(ms_since(t0));
                plat::advance_silent_time(20);
                idle_after_tick();
            }
            card_ms[level].push_back(figures(card).longest);
            t0 = bench_clock::now();
            deliver_events();
            Timer1Timer();
            first_ms[level].push_back(ms_since(t0));
            plat::advance_silent_time(20);
        }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (int level = 1; level <= 6; ++level) {
        char name[48];
        std::snprintf(name, sizeof name, "entering level %d", level);
        std::printf("%-34s %8.1f ms, loading card's longest tick %.1f ms, first tick %.1f ms\n", name,
                    median(load_ms[level]), median(card_ms[level]), median(first_ms[level]));
    }
    bench_replays();
    return 0;
}
