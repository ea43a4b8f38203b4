// The player's settings: the levels of the music and of the sound effects,
// window or full screen, the key for each action and the language, kept in a
// small text file (settings.ini, see docs/formats.md), and that file's text;
// the file itself is read and written by platform/settings.h. None of them
// changes a rule of the game: the levels act on the mixer, a key binding only
// changes which physical key stands for one of the game's keys.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace plat {

// The actions a player may put on another key, in the order the settings
// screen and the file list them.
enum Action { WalkLeft, WalkRight, Jump, Weapon1, Weapon2, Weapon3, Weapon4, Weapon5, Pause, action_count };

// The game's own key for an action (a virtual key code, input.h): what the
// game reads, what traces and input scripts name, and the default binding.
int action_game_key(int action);
// The action's entry in the file ("key_left", ...).
const char* action_entry(int action);

// A language's code as the settings and --lang take it: two or three
// small letters (ISO 639).
bool language_code(const std::string& s);

struct Settings {
    static constexpr int level_step = 10;  // the screen's step, in per cent
    int music_volume = 100;                 // per cent, 0..100
    int effects_volume = 100;               // per cent, 0..100
    bool fullscreen = true;
    // How the 1024 x 768 picture fills the screen or the window: as large as
    // it fits (false), or by a whole number of screen pixels to a game pixel,
    // with bars (true); smoothed (false) or sharp (true) where it is scaled.
    bool whole_scaling = false;
    bool sharp_pixels = false;
    // Exact frames (false: each tick shown as it is) or smooth motion (true:
    // a window's frames at the display's refresh, the moving parts between
    // their places of two ticks).
    bool smooth_motion = false;
    // The on-screen touch controls: their size in per cent of the usual
    // (touch_size_min..touch_size_max), and how much of the picture shows
    // through them, in per cent (0..touch_transparency_max).
    static constexpr int touch_size_min = 60, touch_size_max = 160, touch_step = 20;
    static constexpr int touch_transparency_max = 80, touch_transparency_step = 10;
    int touch_size = 100;
    int touch_transparency = 30;
    // The physical key (a key code of input.h) for each action.
    std::array<int, action_count> keys = default_keys();
    // A language's code ("cs", "en"), or empty: the desktop's language.
    std::string language;

    static std::array<int, action_count> default_keys();
    bool operator==(const Settings&) const = default;
};

// The text of a settings file as read: `name` is what warnings call the file.
// Lines end in CR LF, LF or CR alone; a UTF-8 byte-order mark at the start
// is skipped. Every entry that cannot be used (an unknown name, a damaged or
// out-of-range value, a line without '=', a key that no action may take or
// that another action has already) keeps its default and adds one warning
// naming the file and the line, what it quotes from the line passed through
// quoted_for_terminal. A repeated entry counts with its last line. Past five
// such warnings the rest are counted in one more.
Settings parse_settings(const std::string& text, const std::string& name, std::vector<std::string>& warnings);
// Text from a file, quoted for a message on the player's terminal: in
// single quotes, control characters and bytes that are no UTF-8 shown
// escaped (\x1b, \t, \u009b), cut after 80 characters with "...".
std::string quoted_for_terminal(const std::string& text);
// The file's text for the settings; parse_settings reads it back unchanged.
std::string format_settings(const Settings& s);

}  // namespace plat
