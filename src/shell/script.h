// Input scripts, the replay and recording format: one input event a line,
// "T key NAME down|up", "T move X Y", "T press|release BUTTON X Y",
// "T wheel +1|-1", "T focus lost", '#' comments (README, The headless runner).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {
struct InputEvent;
}

struct ScriptEvent {
    int tick = 0;
    enum Kind { Key, Move, Press, Release, Wheel, FocusLost } kind = Key;
    int vk = 0;
    bool down = false;
    int x = 0, y = 0, button = 0, wheel = 0;
};

// The last tick an input script may name: ten hours of play at 50 ticks a
// second. A script reaching further is damaged (a run to tick 999999999
// would play headless for hours before it ends).
constexpr int max_script_tick = 10 * 3600 * 50;

// Parses an input script: one event per line, '#' comments. Throws
// std::runtime_error naming the line of a malformed one, and one whose
// tick is past max_script_tick.
std::vector<ScriptEvent> parse_input_script(const std::string& text, const std::string& name);
// The progress an input script was recorded with: its "#! progress: TEXT"
// line, the text as the progress file held it ("2\r\n" written 2\r\n).
std::optional<std::string> script_progress(const std::string& text);
// One event as a line of an input script (without the line end).
std::string format_script_event(const ScriptEvent& e);

// A script's event as the platform queues input, and back (at a tick).
plat::InputEvent to_input(const ScriptEvent& e);
ScriptEvent to_script(const plat::InputEvent& m, int64_t tick);
