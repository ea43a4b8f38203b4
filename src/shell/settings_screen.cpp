// The player's settings in force and their screen: the levels of the music
// and the sound effects, window or full screen, the picture's scaling,
// exact frames or smooth motion, the language, the key of each action, the
// default settings. Reached from the main menu (its own control, or F2) and
// from the pause (F2; a game pad's B). None of it is a rule of the game: the
// screen keeps its state here, outside the game record, and only the key
// lock is set when it closes, as every other screen sets it.
//
// The settings here are the file's: their language is the one the player
// chose ("" for the desktop's), which --lang may override for a run. The
// language the game speaks is the texts' (plat::language()). The language
// row offers every language of the game data, each by its own name; the
// choice takes effect at once and is kept in the file.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/texts.h"
#include "platform/touch.h"
#include "shell/shell.h"
#include "state/data.h"

namespace {

using plat::N_;
using plat::tr;

// The menu's palette: an olive board with a khaki rim, caption yellow,
// khaki text; the levels fill like the health bar.
constexpr uint32_t black = plat::rgb(0, 0, 0), yellow = plat::rgb(0xf2, 0xc2, 0x30),
                   khaki = plat::rgb(0xe6, 0xdc, 0xb0), hint = plat::rgb(0xd8, 0xc9, 0x8a),
                   rim = plat::rgb(0xc9, 0xb9, 0x78), board = plat::rgb(0x2a, 0x33, 0x18),
                   band = plat::rgb(0x55, 0x62, 0x2f), ground = plat::rgb(0x12, 0x16, 0x0a), lime = plat::rgb(0, 255, 0), slot = plat::rgb(0x1f, 0x24, 0x13);

// The settings in force and where they are kept ("" = in memory only).
plat::Settings g_settings, g_saved;
std::string g_path;
bool g_save_failure_said = false;

// The rows of the screen, top to bottom, in the order the arrows go.
enum Row { Music, Effects, Window, Scaling, Motion, Language, TouchSize, TouchTransparency, FirstKey, LastKey = FirstKey + plat::action_count - 1, Defaults, Back, row_count };

struct Screen {
    bool shown = false;
    bool from_pause = false;
    int row = Music;
    bool waiting = false;  // for the key of the selected row's action
    int px = 512, py = 384;
    // Whether the mouse moved since the screen opened: a press then acts on
    // the row under the pointer; else (a pad's button) on the chosen row.
    bool pointer_used = false;
    int ticks = 0;  // since it opened: the waiting prompt blinks by it
    // The pause's frame, put back when the screen closes over it.
    plat::Pixels under;
    // The navigation keys as held at the last tick, for presses and repeats.
    std::array<int, 6> held_ticks{};
};
Screen g_screen;

const char* const action_labels[plat::action_count] = {
    N_("Chůze vlevo"),       N_("Chůze vpravo"),    N_("Skok"),
    N_("Zbraň 1 – brokovnice"), N_("Zbraň 2 – puška"), N_("Zbraň 3 – samopal"),
    N_("Zbraň 4 – kulomet"), N_("Zbraň 5 – raketomet"), N_("Přestávka"),
};

// Rows: where each lies on the screen.
// The chosen row's band reaches past the widest value ("100 %") and sits
// around the letters (whose font puts them low in their line).
constexpr int label_x = 120, value_x = 540, band_x0 = 90, band_x1 = 964, row_h = 32;
constexpr int keys_caption_y = 326;
int row_y(int row) {
    if (row <= TouchTransparency) return 86 + row * 30;
    if (row <= LastKey) return 360 + (row - FirstKey) * 30;
    return row == Defaults ? 636 : 668;
}
// The volume bar: a minus box, ten slots, a plus box.
constexpr int minus_x0 = value_x, minus_x1 = value_x + 28, slot_x0 = value_x + 36, slot_w = 22, slot_gap = 4,
              plus_x0 = slot_x0 + 10 * (slot_w + slot_gap) + 4, plus_x1 = plus_x0 + 28;

int row_at(int x, int y) {
    if (x < band_x0 || x >= band_x1) return -1;
    for (int r = 0; r < row_count; ++r)
        if (y >= row_y(r) - 1 && y < row_y(r) + row_h - 3) return r;
    return -1;
}

// A key as the player reads it.
std::string key_label(int code) {
    const char* n = plat::key_name(code);
    if (!n) return "?";
    const std::string name = n;
    static const std::pair<const char*, const char*> words[] = {
        {"left", N_("šipka vlevo")}, {"right", N_("šipka vpravo")}, {"up", N_("šipka nahoru")}, {"down", N_("šipka dolů")},
        {"space", N_("mezerník")}, {"enter", "Enter"}, {"tab", "Tab"}, {"backspace", "Backspace"},
        {"lshift", N_("levý Shift")}, {"rshift", N_("pravý Shift")}, {"lctrl", N_("levý Ctrl")}, {"rctrl", N_("pravý Ctrl")},
        {"lalt", N_("levý Alt")}, {"ralt", N_("pravý Alt")}, {"insert", "Insert"}, {"delete", "Delete"},
        {"home", "Home"}, {"end", "End"}, {"pageup", "Page Up"}, {"pagedown", "Page Down"},
        {"semicolon", ";"}, {"equals", "="}, {"comma", ","}, {"minus", "-"}, {"period", "."}, {"slash", "/"},
        {"backquote", "`"}, {"leftbracket", "["}, {"backslash", "\\"}, {"rightbracket", "]"}, {"quote", "'"},
    };
    for (const auto& [from, to] : words)
        if (name == from) return tr(to);
    if (name.rfind("kp", 0) == 0) return "Num " + name.substr(2);
    std::string up = name;
    for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
    return up;
}

void apply_bindings() {
    std::vector<std::pair<int, int>> b;
    for (int i = 0; i < plat::action_count; ++i) b.emplace_back(plat::action_game_key(i), g_settings.keys[i]);
    plat::set_bindings(b);
}

void save() {
    if (g_settings == g_saved) return;
    if (g_path.empty()) {
        g_saved = g_settings;  // kept in memory: a headless run writes no file of the player's
        return;
    }
    try {
        plat::write_settings_file(g_path, g_settings);
        g_saved = g_settings;
    } catch (const plat::Error& e) {
        // Said once; the game plays on with the settings in force.
        if (!g_save_failure_said)
            std::fprintf(stderr, "vysadek: the settings are not kept: %s\n", e.what());
        g_save_failure_said = true;
    }
}

void set_level(int row, int level) {
    level = std::clamp(level, 0, 100);
    if (row == Music) {
        g_settings.music_volume = level;
        plat::set_music_level(level);
    } else {
        g_settings.effects_volume = level;
        plat::set_effects_level(level);
        // The level is heard as it changes: a shot at the new level.
        DXWaveList1.preview(1);
    }
}

// One step up or down, to the next multiple of the step.
void step_level(int row, int direction) {
    const int now = row == Music ? g_settings.music_volume : g_settings.effects_volume;
    const int step = plat::Settings::level_step;
    const int next = direction > 0 ? (now / step + 1) * step : ((now + step - 1) / step - 1) * step;
    set_level(row, next);
}

// The row shows the window as it is (--windowed and Alt+Enter change it
// for the run only); the file keeps what the player chose here.
void toggle_window() {
    g_settings.fullscreen = !plat::fullscreen();
    plat::set_fullscreen(g_settings.fullscreen);
}

// The picture's scaling, one of four in turn: filling the screen or by
// whole numbers, each smoothed or sharp.
void step_scaling(int direction) {
    int i = (g_settings.whole_scaling ? 2 : 0) + (g_settings.sharp_pixels ? 1 : 0);
    i = ((i + direction) % 4 + 4) % 4;
    g_settings.whole_scaling = i >= 2;
    g_settings.sharp_pixels = i % 2 == 1;
    plat::set_scaling(g_settings.whole_scaling, g_settings.sharp_pixels);
}

void toggle_motion() {
    g_settings.smooth_motion = !g_settings.smooth_motion;
    plat::set_smooth_motion(g_settings.smooth_motion);
}

// The next language of the game data, or the one before; the file keeps it.
void step_language(int direction) {
    const std::vector<std::string> all = plat::languages();
    const auto at = std::find(all.begin(), all.end(), plat::language());
    const int n = int(all.size()), i = at == all.end() ? 0 : int(at - all.begin());
    const std::string next = all[size_t(((i + direction) % n + n) % n)];
    try {
        plat::use_language(next);
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "vysadek: %s\n", e.what());
        return;
    }
    g_settings.language = next;
    // The menu's pictures carry words: the language's own are drawn.
    zelvan.load("data\\zelvan.dat");
}

// The touch controls' size or transparency a step up or down, within their
// ends; a click goes round.
void step_touch(int row, int direction, bool round) {
    using S = plat::Settings;
    const bool size = row == TouchSize;
    int& v = size ? g_settings.touch_size : g_settings.touch_transparency;
    const int lo = size ? S::touch_size_min : 0, hi = size ? S::touch_size_max : S::touch_transparency_max,
              step = size ? S::touch_step : S::touch_transparency_step;
    v = round && v + step > hi ? lo : std::clamp(v + direction * step, lo, hi);
    plat::set_touch_style(g_settings.touch_size, g_settings.touch_transparency);
}

void bind(int action, int code) {
    if (!plat::bindable_key(code)) return;
    // A key taken from another action gives that action this one's key.
    for (int i = 0; i < plat::action_count; ++i)
        if (i != action && g_settings.keys[i] == code) g_settings.keys[i] = g_settings.keys[action];
    g_settings.keys[action] = code;
    apply_bindings();
}

void reset_to_defaults() {
    const std::string language = g_settings.language;  // not on the screen, so not reset by it
    g_settings = plat::Settings{};
    g_settings.language = language;
    plat::set_music_level(g_settings.music_volume);
    plat::set_effects_level(g_settings.effects_volume);
    if (plat::fullscreen() != g_settings.fullscreen) plat::set_fullscreen(g_settings.fullscreen);
    plat::set_scaling(g_settings.whole_scaling, g_settings.sharp_pixels);
    plat::set_smooth_motion(g_settings.smooth_motion);
    plat::set_touch_style(g_settings.touch_size, g_settings.touch_transparency);
    apply_bindings();
}

void close_screen() {
    g_screen.waiting = false;
    plat::capture_key(false);
    g_screen.shown = false;
    save();
    if (g_screen.from_pause) {
        plat::back_surface().px = g_screen.under;
    } else {
        game.menu_mouse_x = g_screen.px;
        game.menu_mouse_y = g_screen.py;
    }
    g_screen.under = plat::Pixels();
    // The key that closed the screen does not act again on the one below.
    game.key_delay = 20;
}

// What Enter, a click on the row or a pad's button does.
void activate(int row, int x) {
    g_screen.row = row;
    if (row == Music || row == Effects) {
        if (x < 0) return;
        if (x >= minus_x0 && x < minus_x1) step_level(row, -1);
        else if (x >= plus_x0 && x < plus_x1) step_level(row, +1);
        else if (x >= slot_x0 && x < plus_x0 - 4)
            set_level(row, std::min(10, (x - slot_x0) / (slot_w + slot_gap) + 1) * plat::Settings::level_step);
    } else if (row == Window) {
        toggle_window();
    } else if (row == Scaling) {
        step_scaling(+1);
    } else if (row == Motion) {
        toggle_motion();
    } else if (row == Language) {
        step_language(+1);
    } else if (row == TouchSize || row == TouchTransparency) {
        step_touch(row, +1, true);
    } else if (row <= LastKey) {
        g_screen.waiting = true;
        plat::capture_key(true);
    } else if (row == Defaults) {
        reset_to_defaults();
    } else if (row == Back) {
        close_screen();
    }
}

// The screen's own keys, by name: a press, and after 15 ticks held a repeat
// every 4 ticks.
enum Nav { NavUp, NavDown, NavLeft, NavRight, NavEnter, NavSpace };
const int nav_keys[6] = {plat::VK_UP, plat::VK_DOWN, plat::VK_LEFT, plat::VK_RIGHT, plat::VK_RETURN, plat::VK_SPACE};
bool nav(int which) {
    int& held = g_screen.held_ticks[which];
    const bool pressed = plat::key_down(nav_keys[which]);  // a press since the last tick counts once
    if (!pressed) {
        held = 0;
        return false;
    }
    ++held;
    if (!plat::key_held(nav_keys[which])) {
        held = 0;  // pressed and let go between two ticks
        return true;
    }
    return held == 1 || (held > 15 && (held - 15) % 4 == 0);
}

void draw_text(int x, int y, const std::string& text, int size, uint32_t color, bool shadow = true) {
    plat::Canvas& c = plat::canvas();
    c.brush_style = plat::Canvas::Brush::Clear;
    c.font_size = size;
    c.font_name = "Arial Black";
    if (shadow) {
        c.font_color = black;
        c.text_out(x, y, text);
    }
    c.font_color = color;
    c.text_out(x + (shadow ? 2 : 0), y + (shadow ? 2 : 0), text);
    c.release();
}

void box(int x0, int y0, int x1, int y1, uint32_t color) {
    plat::Canvas& c = plat::canvas();
    c.brush_style = plat::Canvas::Brush::Solid;
    c.brush_color = color;
    c.rectangle(x0, y0, x1, y1);
    c.brush_style = plat::Canvas::Brush::Clear;
}

// An olive board with a khaki rim: over the paused level, darkened, when
// opened from the pause; over a plain dark ground from the menu, whose
// captions and plates would show beside the board.
void backdrop() {
    plat::Pixels& px = plat::back_surface().px;
    if (g_screen.from_pause && g_screen.under.size() == px.size()) {
        px = g_screen.under;
        for (uint32_t& p : px) p = (p >> 2 & 0x3F3F3F) + (p >> 3 & 0x1F1F1F);
    } else {
        box(0, 0, plat::screen_w, plat::screen_h, ground);
    }
    box(40, 16, 984, 752, rim);
    box(44, 20, 980, 748, board);
}

void draw_level(int row, int level) {
    const int y = row_y(row);
    box(minus_x0, y, minus_x1, y + 24, slot);
    draw_text(minus_x0 + 8, y - 3, "–", 18, yellow, false);
    for (int i = 0; i < 10; ++i) {
        const int x = slot_x0 + i * (slot_w + slot_gap);
        box(x, y, x + slot_w, y + 24, (i + 1) * plat::Settings::level_step <= level ? lime : slot);
    }
    box(plus_x0, y, plus_x1, y + 24, slot);
    draw_text(plus_x0 + 6, y - 3, "+", 18, yellow, false);
    draw_text(plus_x1 + 14, y - 3, std::to_string(level) + " %", 18, yellow);
}

}  // namespace

void settings_start(const plat::Settings& s, const std::string& path) {
    g_settings = g_saved = s;
    g_path = path;
    g_save_failure_said = false;
    g_screen = Screen{};
    plat::set_music_level(s.music_volume);
    plat::set_effects_level(s.effects_volume);
    plat::set_scaling(s.whole_scaling, s.sharp_pixels);
    plat::set_smooth_motion(s.smooth_motion);
    plat::set_touch_style(s.touch_size, s.touch_transparency);
    apply_bindings();
}

const plat::Settings& current_settings() { return g_settings; }

std::string action_key_caption(int action) { return key_label(g_settings.keys[action]); }

bool settings_shown() { return g_screen.shown; }

void open_settings(bool from_pause) {
    int x = 0, y = 0;
    plat::pointer_position(x, y);
    g_screen = Screen{};
    g_screen.shown = true;
    g_screen.from_pause = from_pause;
    g_screen.px = from_pause ? x : game.menu_mouse_x;
    g_screen.py = from_pause ? y : game.menu_mouse_y;
    // The pause draws its caption over the frame it stopped at.
    if (from_pause) g_screen.under = plat::back_surface().px;
    // Keys held as the screen opens act only once let go and pressed again.
    for (int i = 0; i < 6; ++i) g_screen.held_ticks[i] = plat::key_held(nav_keys[i]) ? 1 : 0;
}

void settings_mouse_move(int x, int y) {
    g_screen.px = x;
    g_screen.py = y;
    g_screen.pointer_used = true;
    const int r = row_at(x, y);
    if (r >= 0 && !g_screen.waiting) g_screen.row = r;
}

void settings_press(int, int, int) {
    if (g_screen.waiting) {
        // A click gives up waiting for a key.
        g_screen.waiting = false;
        plat::capture_key(false);
        return;
    }
    const int r = g_screen.pointer_used ? row_at(g_screen.px, g_screen.py) : -1;
    if (r >= 0) activate(r, g_screen.px);
    else if (!g_screen.pointer_used) activate(g_screen.row, -1);
}

void settings_wheel(int delta) {
    if (g_screen.waiting) return;
    if (g_screen.row == Music || g_screen.row == Effects) step_level(g_screen.row, delta);
}

void draw_settings() {
    game.trigger_held = false;
    ++g_screen.ticks;
    if (g_screen.waiting) {
        const int k = plat::take_captured_key();
        if (k >= 0) {
            g_screen.waiting = false;
            if (k != plat::VK_ESCAPE) bind(g_screen.row - FirstKey, k);
            // ESC only gave up waiting: it does not leave the screen as well.
            plat::key_down(plat::VK_ESCAPE);
        }
    } else {
        if (nav(NavUp)) g_screen.row = std::max(0, g_screen.row - 1);
        if (nav(NavDown)) g_screen.row = std::min(row_count - 1, g_screen.row + 1);
        for (int d : {NavLeft, NavRight}) {
            if (!nav(d)) continue;
            if (g_screen.row == Music || g_screen.row == Effects) step_level(g_screen.row, d == NavRight ? 1 : -1);
            else if (g_screen.row == Window) toggle_window();
            else if (g_screen.row == Scaling) step_scaling(d == NavRight ? 1 : -1);
            else if (g_screen.row == Motion) toggle_motion();
            else if (g_screen.row == Language) step_language(d == NavRight ? 1 : -1);
            else if (g_screen.row == TouchSize || g_screen.row == TouchTransparency)
                step_touch(g_screen.row, d == NavRight ? 1 : -1, false);
        }
        const bool enter = nav(NavEnter), space = nav(NavSpace);
        if (enter || space) activate(g_screen.row, -1);
        if (g_screen.shown && (plat::key_down(plat::VK_ESCAPE) || plat::key_down(plat::VK_F2))) close_screen();
    }
    if (!g_screen.shown) return;  // closed: the screen below draws from the next tick

    backdrop();
    draw_text(label_x - 40, 34, tr("Nastavení"), 30, yellow);
    const int sel = g_screen.row;
    box(band_x0, row_y(sel) - 1, band_x1, row_y(sel) + row_h - 3, band);
    box(band_x0 + 8, row_y(sel) + 10, band_x0 + 18, row_y(sel) + 20, yellow);  // the marker
    draw_text(label_x, row_y(Music), tr("Hudba"), 18, khaki);
    draw_level(Music, g_settings.music_volume);
    draw_text(label_x, row_y(Effects), tr("Zvuky"), 18, khaki);
    draw_level(Effects, g_settings.effects_volume);
    draw_text(label_x, row_y(Window), tr("Okno / celá obrazovka"), 18, khaki);
    draw_text(value_x, row_y(Window), plat::fullscreen() ? tr("celá obrazovka") : tr("okno"), 18, yellow);
    draw_text(label_x, row_y(Scaling), tr("Zvětšení obrazu"), 18, khaki);
    static const char* const scalings[4] = {N_("vyplnit, hladce"), N_("vyplnit, ostře"),
                                            N_("celé násobky, hladce"), N_("celé násobky, ostře")};
    draw_text(value_x, row_y(Scaling),
              tr(scalings[(g_settings.whole_scaling ? 2 : 0) + (g_settings.sharp_pixels ? 1 : 0)]), 18, yellow);
    draw_text(label_x, row_y(Motion), tr("Pohyb"), 18, khaki);
    draw_text(value_x, row_y(Motion), g_settings.smooth_motion ? tr("plynulý") : tr("přesné snímky"), 18, yellow);
    draw_text(label_x, row_y(Language), tr("Jazyk"), 18, khaki);
    draw_text(value_x, row_y(Language), plat::language_name(plat::language()), 18, yellow);
    draw_text(label_x, row_y(TouchSize), tr("Dotyková tlačítka – velikost"), 18, khaki);
    draw_text(value_x, row_y(TouchSize), std::to_string(g_settings.touch_size) + " %", 18, yellow);
    draw_text(label_x, row_y(TouchTransparency), tr("Dotyková tlačítka – průhlednost"), 18, khaki);
    draw_text(value_x, row_y(TouchTransparency), std::to_string(g_settings.touch_transparency) + " %", 18, yellow);
    draw_text(label_x - 40, keys_caption_y, tr("Klávesy"), 22, yellow);
    for (int i = 0; i < plat::action_count; ++i) {
        const int r = FirstKey + i;
        draw_text(label_x, row_y(r), tr(action_labels[i]), 18, khaki);
        if (g_screen.waiting && r == sel) {
            if (g_screen.ticks / 15 % 2 == 0) draw_text(value_x, row_y(r), tr("stiskni klávesu..."), 18, lime);
        } else {
            draw_text(value_x, row_y(r), key_label(g_settings.keys[i]), 18, yellow);
        }
    }
    draw_text(label_x, row_y(Defaults), tr("Výchozí nastavení"), 18, khaki);
    draw_text(label_x, row_y(Back), tr("Zpět"), 18, khaki);

    plat::Canvas& c = plat::canvas();
    c.brush_style = plat::Canvas::Brush::Clear;
    c.font_name = "ms sans serif";
    c.font_size = 12;
    c.font_color = hint;
    c.text_out(label_x, 722,
               g_screen.waiting ? settings_waiting_hint()
                                : settings_hint());
    c.release();
    zelvan.draw("kur1", g_screen.px, g_screen.py);
    plat::display_flip();
}
