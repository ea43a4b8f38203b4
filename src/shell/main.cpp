// Program entry: options, the game directory, start-up, then the window or
// the headless runner.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/entry.h"
#include "platform/error.h"
#include "platform/listfile.h"
#include "platform/places.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/textfile.h"
#include "platform/system.h"
#include "platform/texts.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "shell/trace.h"
#include "state/data.h"

namespace {

// The --help text, and the manual page's source (help2man reads it at build
// time): options as "  --name ARG" with their text from column 25, a line
// ending in ':' over an indented block makes a subsection.
const char* const usage_text =
    "Usage: vysadek [options]\n"
    "\n"
    "  --windowed            play in a 1024 x 768 window (Alt+Enter toggles full screen)\n"
    "  --software            present the frames without the graphics card (taken\n"
    "                        anyway when its OpenGL runs on the processor)\n"
    "  --game-dir DIR        the folder holding data/ and levely/ (default: the\n"
    "                        executable's own folder when it has data/, else the\n"
    "                        installed data folder, else the working directory)\n"
    "  --record FILE         write every input event the game consumes to FILE,\n"
    "                        as an input script that --headless --input replays\n"
    "  --progress FILE       keep the highest mission reached in FILE (default: in\n"
    "                        a window, data/al0.dat of a game folder of your own,\n"
    "                        else the user's data folder; headless, in memory,\n"
    "                        starting from the input script's '#! progress:'\n"
    "                        line, else from the game folder's file)\n"
    "  --settings FILE       the player's settings (levels, window, keys, language;\n"
    "                        default: in a window, settings.ini in the user's\n"
    "                        configuration folder; headless, the defaults, kept\n"
    "                        in memory)\n"
    "  --lang CODE           the language of this run (cs, en), whatever the\n"
    "                        settings say (default: in a window, the settings'\n"
    "                        language, else the desktop's; headless, Czech)\n"
    "  --version             the version\n"
    "  --help                this text\n"
    "\n"
    "headless runs (no window, no sound, ticks back to back); --ticks, --input\n"
    "and the --trace options work in a window too (the script is played as if\n"
    "typed; the run ends when the game closes, e.g. ESC in the menu, or after\n"
    "--ticks):\n"
    "  --headless            run without window and sound\n"
    "  --ticks N             run N ticks, then exit (headless default: the input\n"
    "                        script's last tick, or 1)\n"
    "  --level N             go straight into play of level N (1..6)\n"
    "  --input FILE          play the input script FILE (see below)\n"
    "  --trace FILE          one JSON object per tick with the traced variables\n"
    "  --trace-vars A,B,...  variables to trace (any shared variable, or a table\n"
    "                        field such as creatures[2].x; 'all' for every one)\n"
    "  --trace-events        add every picture, text, wave and music operation\n"
    "  --screenshot T:FILE   save the frame flipped at tick T as a PNG (repeatable)\n"
    "  --bench               report what a tick costs (the mean, the 99th percentile,\n"
    "                        the longest) in the menu, in play, entering each level\n"
    "                        and, in the source folder, in every tests/replays/ run\n"
    "  --frame-times FILE    in a window: write when each frame reached the screen\n"
    "                        (microseconds and the moment of the game shown, in\n"
    "                        ticks, one frame a line), to measure its pacing\n"
    "  --refresh HZ          in a window whose presents do not wait for the\n"
    "                        display (Xvfb): present as a HZ display would\n"
    "\n"
    "input scripts: one event per line, delivered before tick T runs (T from 1\n"
    "to 1800000, ten hours of play at 50 ticks a second, in order):\n"
    "  T key NAME down|up    a key, NAME one of esc, a..z, 0..9, up, down, left,\n"
    "                        right, space, enter, f2\n"
    "  T move X Y            the pointer moves to X Y\n"
    "  T press BUTTON X Y    a mouse button (left, right, middle) goes down at X Y\n"
    "  T release BUTTON X Y  a mouse button goes up at X Y\n"
    "  T wheel +1|-1         the wheel turns a notch\n"
    "  T focus lost          the window loses the focus\n"
    "\n"
    "exit status: 0 when the run ended as asked; 1 when a file could not be read\n"
    "or written; 2 for a wrong option or input script; 3 when a headless run's\n"
    "game closed before the tick --ticks asked for (a replay that went another\n"
    "way); 128 + N when signal N stopped it.\n";

// Prints the reason, when there is one, and the help text to stderr, and hands back exit status 2
// so that main() can end with return usage(...). --help prints the same text to stdout and gives
// status 0.
int usage(const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "vysadek: %s\n", why.c_str());
    std::fputs(usage_text, stderr);
    return 2;
}

// Succeeds only when the whole string is a number from lo to hi, both included. "12x" fails
// because stoll stops after 2 of its 3 characters; an overflowing text fails through the
// exception. out may be written even when the result is false, so use it only after success.
bool parse_int(const std::string& s, long long lo, long long hi, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size() && out >= lo && out <= hi;
    } catch (...) {
        return false;
    }
}

// The game data's installed folder: relative to the program first (a
// relocated prefix), then where it was installed.
std::vector<std::string> installed_data_dirs([[maybe_unused]] const std::string& exe_dir) {
    // The two macros settle at build time which entries exist; with neither defined the list is
    // empty. An unknown program folder drops the relative entry, since the suffix alone would
    // point elsewhere.
    std::vector<std::string> dirs;
#ifdef VYSADEK_DATA_DIR_RELATIVE
    if (!exe_dir.empty()) dirs.push_back(exe_dir + VYSADEK_DATA_DIR_RELATIVE);
#endif
#ifdef VYSADEK_DATA_DIR
    dirs.push_back(VYSADEK_DATA_DIR);
#endif
    return dirs;
}

}  // namespace

int main(int argc, char** argv) {
    plat::attach_terminal();
    plat::Options po;
    HeadlessOptions ho;
    ho.trace_vars = default_trace_vars();
    std::string game_dir, input_file, input_text, progress_file, settings_file, language;
    std::string headless_only;  // the first option given that only a headless run takes
    bool bench = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        try {
            long long n = 0;
            if (a == "--help" || a == "-h") {
                std::fputs(usage_text, stdout);
                return 0;
            } else if (a == "--version") {
                std::puts("vysadek " VYSADEK_VERSION);
                return 0;
            } else if (a == "--record") {
                ho.record_file = value();
            } else if (a == "--windowed") {
                po.windowed = true;
            } else if (a == "--software") {
                po.software = true;
            } else if (a == "--headless") {
                po.headless = true;
            } else if (a == "--progress") {
                progress_file = value();
            } else if (a == "--settings") {
                settings_file = value();
            } else if (a == "--lang") {
                language = value();
                if (!plat::language_code(language)) return usage("--lang takes a language's code: cs, en");
            } else if (a == "--game-dir") {
                game_dir = value();
            } else if (a == "--ticks") {
                if (!parse_int(value(), 0, 1000000000, n)) return usage("--ticks takes a count");
                ho.ticks = n;
            } else if (a == "--level") {
                if (!parse_int(value(), 1, 6, n)) return usage("--level takes 1 to 6");
                ho.level = int(n);
                if (headless_only.empty()) headless_only = a;
            } else if (a == "--input") {
                input_file = value();
            } else if (a == "--trace") {
                ho.trace_file = value();
            } else if (a == "--trace-vars") {
                std::string list = value();
                ho.trace_vars.clear();
                if (list == "all") {
                    ho.trace_vars = variable_names();
                    continue;
                }
                std::stringstream ss(list);
                for (std::string v; std::getline(ss, v, ',');) {
                    if (!variable_exists(v)) {
                        const std::string table = v.substr(0, v.find('['));
                        if (v.find('[') != std::string::npos && table_size(table) > 0)
                            return usage("no variable called '" + v + "': the table " + table + " has records 0 to " +
                                         std::to_string(table_size(table) - 1));
                        return usage("no variable called '" + v + "'");
                    }
                    ho.trace_vars.push_back(v);
                }
            } else if (a == "--trace-events") {
                ho.trace_events = true;
            } else if (a == "--screenshot") {
                std::string v = value();
                auto colon = v.find(':');
                if (colon == std::string::npos || !parse_int(v.substr(0, colon), 1, 1000000000, n) ||
                    colon + 1 == v.size())
                    return usage("--screenshot takes T:FILE.png");
                ho.screenshots.push_back({n, v.substr(colon + 1)});
                if (headless_only.empty()) headless_only = a;
            } else if (a == "--bench") {
                bench = true;
            } else if (a == "--frame-times") {
                po.frame_times = value();
            } else if (a == "--refresh") {
                if (!parse_int(value(), 1, 1000, n)) return usage("--refresh takes 1 to 1000 (Hz)");
                po.refresh = int(n);
            } else {
                return usage("unknown option '" + a + "'");
            }
        } catch (const std::invalid_argument& e) {
            return usage(e.what());
        }
    }
    if (bench) po.headless = true;
    if (!headless_only.empty() && !po.headless) return usage(headless_only + " needs --headless");

    if (!input_file.empty()) {
        try {
            const std::vector<uint8_t> text = plat::read_whole_file(input_file);
            input_text.assign(text.begin(), text.end());
            ho.input = parse_input_script(input_text, input_file);
        } catch (const plat::Error& e) {
            std::fprintf(stderr, "vysadek: the input script: %s\n", e.what());
            return 2;
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "vysadek: %s\n", e.what());
            return 2;
        }
    }

    const std::string exe_dir = plat::executable_dir();
    const plat::GameDirChoice where = plat::choose_game_dir(game_dir, exe_dir, installed_data_dirs(exe_dir));
    plat::set_game_dir(where.dir);
    if (!progress_file.empty()) {
        plat::progress_in_file(progress_file);
    } else if (po.headless) {
        // A test, a replay or a benchmark never changes a player's progress:
        // it starts from the script's recorded progress, else the game
        // folder's, and keeps what it reaches in memory.
        if (std::optional<std::string> recorded = script_progress(input_text))
            plat::progress_in_memory(*recorded, "the progress recorded in " + input_file);
        else
            plat::progress_in_memory(plat::read_text_file(plat::resolve("data/al0.dat")), plat::resolve("data/al0.dat"));
    } else {
        // An installed copy keeps it in the user's folder; a game folder of
        // the player's own, beside its data.
        plat::place_progress_file("data/al0.dat", where.installed);
    }
    // The player's settings: a window reads the user's file, a headless run
    // only one given by name, so a replay never depends on the machine. The
    // file never keeps the game from starting: what cannot be used is said
    // and left at its default.
    if (settings_file.empty() && !po.headless) settings_file = plat::user_settings_file();
    std::vector<std::string> warnings;
    const plat::Settings settings =
        settings_file.empty() ? plat::Settings{} : plat::read_settings_file(settings_file, warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "vysadek: %s\n", w.c_str());
    if (!settings.fullscreen) po.windowed = true;  // --windowed wins over the file's full screen
    settings_start(settings, settings_file);
    // The language: --lang; a headless run's is Czech, so a replay never
    // depends on the machine's locale; a window's is the one chosen in the
    // settings, else the desktop's.
    std::vector<std::string> languages{"cs"};
    if (!language.empty() || !po.headless) {
        try {
            languages = plat::languages();
        } catch (const plat::Error& e) {
            plat::show_error(e.what());  // a damaged data/texty.dat
            return 1;
        }
    }
    auto known = [&](const std::string& code) {
        return std::find(languages.begin(), languages.end(), code) != languages.end();
    };
    if (!language.empty() && !known(language)) {
        std::string list;
        for (const std::string& l : languages) list += (list.empty() ? "" : ", ") + l;
        return usage("--lang " + language + ": the game data has no such language (it has " + list + ")");
    }
    if (language.empty() && !po.headless) {
        language = settings.language;
        if (!language.empty() && !known(language)) {
            std::fprintf(stderr, "vysadek: %s: the game data has no language '%s'; the desktop's is used\n",
                         settings_file.c_str(), language.c_str());
            language.clear();
        }
        if (language.empty()) language = plat::language_for_locale(plat::desktop_locale(), languages);
    }
    if (language.empty()) language = "cs";
    int status = 0;
    try {
        plat::init(po);
        plat::use_language(language);
        create();
        init();
        // What the first frame shows is unpacked before it: the title here,
        // a level's first view when the run starts in one.
        if (!bench && !ho.level) unpack_title();
        if (bench) status = run_bench(2000);
        else if (po.headless) status = run_headless(ho);
        else status = run_window(ho);
    } catch (const plat::Error& e) {
        plat::show_error(e.what());
        status = 1;
    } catch (const std::exception& e) {
        // Nothing escapes as an abort: whatever the library throws is said.
        plat::show_error(std::string("stopped: ") + e.what());
        status = 1;
    }
    plat::shutdown();
    return status;
}
