// The HUD's yellow texts (the "život" label, the ammunition count and the
// status line) are drawn straight onto the level's pictures, with no plate
// behind them, so the art under them has to keep them legible. Every level
// is swept here, every section of the flip-screen levels and the whole
// scroll or ride of the others, and each text is measured against the
// pixels around its letters: the contrast ratio of the text's yellow to the
// median of those pixels (relative luminance of sRGB, (L1 + 0.05) /
// (L2 + 0.05)) must be at least 3.
//
// Creatures, pickups and thrown things are moved out of the view while the
// frames are taken, and the soldier keeps clear of the texts: they come and
// go, the art stays. VYSADEK_HUD_SHOTS=DIR saves every measured frame there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/display.h"
#include "platform/journal.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "support.h"

using namespace testing_support;

namespace {

constexpr double least_ratio = 3.0;
constexpr uint32_t hud_yellow = plat::rgb(255, 255, 0);
constexpr int margin = 4;  // how far around the letters the background is taken

// The HUD texts by where the game writes them; the journal says what was
// written there.
struct HudText {
    const char* name;
    int x, y, size;
};
constexpr HudText hud_texts[] = {
    {"život", 10, 670, 15},
    {"ammunition count", 860, 680, 22},
    {"status line", 400, 740, 10},
};

double channel(uint32_t c) {
    const double v = double(c & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t rgb) {
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The pixels one text covers, found by writing it alone on a black screen.
struct Letters {
    std::vector<bool> covered;  // screen sized
    int x0 = plat::screen_w, y0 = plat::screen_h, x1 = -1, y1 = -1;  // inclusive bounds
};

const Letters& letters(const std::string& text, const HudText& place) {
    static std::map<std::tuple<std::string, int, int, int>, Letters> cache;
    const auto key = std::make_tuple(text, place.x, place.y, place.size);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;

    plat::Surface& screen = plat::back_surface();
    plat::Canvas& c = plat::canvas();
    const plat::Pixels frame = screen.px;
    const plat::Canvas kept = c;  // the game reads its font back next frame
    const bool journal_on = plat::journal().enabled;
    plat::journal().enabled = false;
    std::fill(screen.px.begin(), screen.px.end(), 0u);
    c.brush_style = plat::Canvas::Brush::Clear;
    c.font_name = "Arial Black";
    c.font_size = place.size;
    c.font_color = hud_yellow;
    c.text_out(place.x, place.y, text);

    Letters l;
    l.covered.assign(size_t(plat::screen_w) * plat::screen_h, false);
    for (int y = 0; y < plat::screen_h; ++y)
        for (int x = 0; x < plat::screen_w; ++x)
            if (screen.px[size_t(y) * plat::screen_w + x] != 0) {
                l.covered[size_t(y) * plat::screen_w + x] = true;
                l.x0 = std::min(l.x0, x);
                l.y0 = std::min(l.y0, y);
                l.x1 = std::max(l.x1, x);
                l.y1 = std::max(l.y1, y);
            }
    screen.px = frame;
    c = kept;
    plat::journal().enabled = journal_on;
    return cache.emplace(key, std::move(l)).first->second;
}

// The yellow against the median of the pixels around the letters.
double text_contrast(const plat::Pixels& frame, const Letters& l) {
    std::vector<double> around;
    for (int y = std::max(0, l.y0 - margin); y <= std::min(plat::screen_h - 1, l.y1 + margin); ++y)
        for (int x = std::max(0, l.x0 - margin); x <= std::min(plat::screen_w - 1, l.x1 + margin); ++x) {
            const size_t i = size_t(y) * plat::screen_w + x;
            if (!l.covered[i]) around.push_back(luminance(frame[i]));
        }
    if (around.empty()) return 0.0;
    auto mid = around.begin() + around.size() / 2;
    std::nth_element(around.begin(), mid, around.end());
    return contrast(luminance(hud_yellow), *mid);
}

// A text event of the journal: ["text","...",x,y].
bool parse_text_event(const std::string& e, std::string& text, int& x, int& y) {
    const std::string head = "[\"text\",\"";
    if (e.compare(0, head.size(), head) != 0) return false;
    size_t p = head.size();
    text.clear();
    for (; p < e.size() && e[p] != '"'; ++p) {
        if (e[p] == '\\') ++p;
        text += e[p];
    }
    return std::sscanf(e.c_str() + p, "\",%d,%d]", &x, &y) == 2;
}

struct Low {
    std::string where, text;
    double ratio;
};

struct Sweep {
    int level = 0;
    std::string shots_dir;
    double lowest = 1e9;
    std::string lowest_at;
    double lowest_of[std::size(hud_texts)] = {1e9, 1e9, 1e9};
    std::vector<Low> lows;
    std::vector<std::string> faults;  // a HUD text missing from a frame
    int frames = 0;

    // Measures the frame the last tick flipped; the journal holds its events.
    void measure(const std::string& where) {
        ++frames;
        const plat::Pixels frame = plat::back_surface().px;
        bool seen[std::size(hud_texts)] = {};
        std::string text;
        int x = 0, y = 0;
        for (const std::string& e : plat::journal().events) {
            if (!parse_text_event(e, text, x, y)) continue;
            for (size_t i = 0; i < std::size(hud_texts); ++i) {
                const HudText& h = hud_texts[i];
                if (h.x != x || h.y != y) continue;
                seen[i] = true;
                const double r = text_contrast(frame, letters(text, h));
                lowest_of[i] = std::min(lowest_of[i], r);
                if (r < lowest) {
                    lowest = r;
                    lowest_at = where + ", " + h.name;
                }
                if (r < least_ratio) lows.push_back({where, h.name, r});
            }
        }
        for (size_t i = 0; i < std::size(hud_texts); ++i)
            if (!seen[i])
                faults.push_back("level " + std::to_string(level) + ", " + where + ": no " + hud_texts[i].name +
                                 " at its place");
        if (!shots_dir.empty()) {
            std::string name = "level" + std::to_string(level) + " " + where;
            std::replace(name.begin(), name.end(), ' ', '_');
            plat::save_screenshot(shots_dir + "/" + name + ".png");
        }
    }
};

// Creatures, their missiles and the pickups go far below the screen for the
// next frame. The crates of level 4 stay: they carry the soldier and never
// reach down to the texts.
void clear_the_view() {
    for (actor* table : {game.creatures, game.crawlers, game.flyers})
        for (int i = 0; i < 6; ++i) table[i].y = 5000;
    if (game.level != 4)
        for (actor& a : game.objects) a.y = 5000;
    for (actor& a : game.ammo_pickups) a.y = 5000;
    for (actor& a : game.weapon_pickups) a.y = 5000;
}

// One frame with the view cleared, measured; `where` names the place once
// the frame has run.
template <class Where>
void measured_tick(Sweep& s, Where where) {
    clear_the_view();
    plat::journal().enabled = true;
    plat::journal().events.clear();
    tick();
    plat::journal().enabled = false;
    s.measure(where());
}

// A flip-screen section is entered the way the game enters it: the soldier
// stands where the section he comes from switches to it.
struct Entry {
    int section, from, x, y;
};

void sweep_sections(Sweep& s, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        start_level_directly(s.level);
        tick();
        if (e.from) {
            game.section = e.from;
            game.soldier_x = e.x;
            game.soldier_y = e.y;
            tick();
            ASSERT_EQ(game.section, e.section) << "level " << s.level;
        }
        // Mid-air in the middle of the screen, clear of every text.
        game.soldier_x = 500;
        game.soldier_y = 300;
        game.fall_speed = 0.0f;
        tick();
        game.soldier_x = 500;
        game.soldier_y = 300;
        game.fall_speed = 0.0f;
        measured_tick(s, [&] { return "section " + std::to_string(e.section); });
    }
}

// Levels 2, 4 and 6: the soldier is kept just past the point where the view
// follows him, so it scrolls 7 px a frame from the start to where it stops.
void sweep_scroll(Sweep& s) {
    start_level_directly(s.level);
    for (int frame = 0;; ++frame) {
        game.soldier_x = 701;
        const int before = game.world_x;
        const bool every_fourth = frame % 4 == 0;
        clear_the_view();
        if (every_fourth) {
            measured_tick(s, [&] { return "scroll " + std::to_string(-before); });
        } else {
            tick();
        }
        if (game.world_x == before) {  // the view has stopped: the level's end
            if (!every_fourth) measured_tick(s, [] { return "scroll " + std::to_string(-game.world_x); });
            break;
        }
        ASSERT_LT(frame, 2000) << "level " << s.level << " never stops scrolling";
    }
}

// Level 5: the shaft slides down past the lift, here 8 px a frame instead of
// one, up to the top of the ride. The frame moves it before drawing it.
void sweep_ride(Sweep& s) {
    start_level_directly(s.level);
    constexpr int top = 3800;
    for (int frame = 0;; ++frame) {
        measured_tick(s, [] { return "ride " + std::to_string(game.world_y); });
        if (game.world_y >= top) break;
        game.world_y = std::min(top - 1, game.world_y + 7);
        ASSERT_LT(frame, 1000);
    }
}

}  // namespace

// The measure itself: on a plain background each text reads the WCAG ratio
// of its yellow against that background.
TEST(HudContrast, MeasuresThePixelsAroundTheLetters) {
    GameDir dir("9\r\n");
    start_game(dir);
    const struct {
        uint32_t background;
        double ratio;
    } cases[] = {{0x000000, 19.56}, {0xffffff, 1.07}, {0x767676, 4.23}, {0xffff00, 1.0}};
    const char* const samples[std::size(hud_texts)] = {"život", "100", "P=pause      ESC=navrat do menu "};
    for (size_t i = 0; i < std::size(hud_texts); ++i) {
        const HudText& h = hud_texts[i];
        const std::string text = samples[i];
        for (const auto& c : cases) {
            plat::Pixels& px = plat::back_surface().px;
            std::fill(px.begin(), px.end(), c.background);
            plat::Canvas& canvas = plat::canvas();
            const plat::Canvas kept = canvas;
            canvas.font_name = "Arial Black";
            canvas.font_size = h.size;
            canvas.font_color = hud_yellow;
            canvas.text_out(h.x, h.y, text);
            canvas = kept;
            const plat::Pixels frame = px;
            EXPECT_NEAR(text_contrast(frame, letters(text, h)), c.ratio, 0.01) << h.name << " on " << std::hex
                                                                                << c.background;
        }
    }
}

TEST(HudContrast, EveryTextStandsOutOfTheArtEverywhere) {
    GameDir dir("9\r\n");
    start_game(dir);
    const char* shots = std::getenv("VYSADEK_HUD_SHOTS");
    if (shots && *shots) std::filesystem::create_directories(shots);
    plat::set_capture(shots && *shots);  // screenshots come from the flipped frame

    const std::vector<Entry> level1 = {{1, 0, 0, 0},      {2, 1, 1010, 30},  {3, 2, 1010, 30}, {4, 1, 500, 710},
                                       {5, 4, 1010, 600}, {6, 5, 1010, 100}, {7, 5, 500, 710}};
    const std::vector<Entry> level3 = {
        {1, 0, 0, 0}, {2, 1, 900, 770}, {3, 2, 2, 610}, {4, 3, 100, 30}, {5, 4, 1010, 610}};

    std::vector<Sweep> sweeps;
    for (int level = 1; level <= 6; ++level) {
        Sweep s;
        s.level = level;
        if (shots && *shots) s.shots_dir = shots;
        if (level == 1) sweep_sections(s, level1);
        else if (level == 3) sweep_sections(s, level3);
        else if (level == 5) sweep_ride(s);
        else sweep_scroll(s);
        sweeps.push_back(std::move(s));
    }
    plat::set_capture(false);

    std::ostringstream summary, lows;
    for (const Sweep& s : sweeps) {
        char line[200];
        std::snprintf(line, sizeof line, "level %d: lowest %.2f (%s), %d frames;", s.level, s.lowest,
                      s.lowest_at.c_str(), s.frames);
        summary << line;
        for (size_t i = 0; i < std::size(hud_texts); ++i) {
            std::snprintf(line, sizeof line, " %s %.2f", hud_texts[i].name, s.lowest_of[i]);
            summary << line;
        }
        summary << "\n";
        for (const Low& l : s.lows) {
            std::snprintf(line, sizeof line, "  level %d, %s, %s: %.2f\n", s.level, l.where.c_str(), l.text.c_str(),
                          l.ratio);
            lows << line;
        }
        for (const std::string& f : s.faults) ADD_FAILURE() << f;
        EXPECT_GT(s.frames, 0) << "level " << s.level;
    }
    std::printf("%s", summary.str().c_str());
    EXPECT_TRUE(lows.str().empty()) << "HUD texts under " << least_ratio << ":1 against the art:\n" << lows.str();
}
