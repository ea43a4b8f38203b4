// Smooth motion in a window: each tick's draws are noted, and between two
// ticks the window shows frames at the display's refresh with the moving
// parts placed between their two positions (motion.h). The window's loop
// (main_loop.cpp) asks for those frames; the rules never see them. A tick
// whose draws do not make its whole frame (the settings screen over the
// paused level, a list loaded while drawing) is shown as it is.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "display.h"
#include "motion.h"
#include "system.h"
#include "window_sdl.h"

namespace plat {

namespace {

bool g_wanted = false;    // the player's choice
Surface g_between;        // the frame between two ticks
DrawList g_older, g_newer;
std::vector<int> g_match;
bool g_pair = false;      // the newer tick's draws make its frame: frames between may be drawn
uint64_t g_newer_flip = 0;

// The refresh as simulated where presents do not wait for one: frames at
// first + k * period.
double g_first_refresh = -1;
int64_t g_last_refresh = 0;
double g_last_present = -1;  // when the last present returned

void sleep_until_ms(double when) {
    const double left = when - sdl::precise_ms();
    if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(left * 1000)));
}

// The first refresh from `now` on, as simulated.
double next_refresh(double now) {
    const double period = sdl::refresh_period_ms();
    if (g_first_refresh < 0) return now;
    const int64_t k = std::max<int64_t>(g_last_refresh + 1,
                                        int64_t(std::ceil((now - g_first_refresh) / period - 0.05)));
    return g_first_refresh + double(k) * period;
}

// The refresh after the last present's, which smooth motion's next frame
// is for, unless that one is long gone (more than half a period: a stall).
double following_refresh(double now) {
    const double period = sdl::refresh_period_ms();
    if (g_first_refresh < 0) return now;
    const double next = g_first_refresh + double(g_last_refresh + 1) * period;
    return now > next + period / 2 ? next_refresh(now) : next;
}

double g_target = -1;  // the refresh the frame in hand is for
// The last frame shown: its newer tick's flip and how far towards it.
uint64_t g_shown_flip = 0;
double g_shown_t = 0;

}  // namespace

void set_smooth_motion(bool on) { g_wanted = on; }

double sdl::precise_ms() {
    static const double per_ms = double(SDL_GetPerformanceFrequency()) / 1000.0;
    // The same clock as milliseconds(), which counts whole ones.
    static const double offset = double(SDL_GetPerformanceCounter()) / per_ms - double(SDL_GetTicks64()) - 0.5;
    return double(SDL_GetPerformanceCounter()) / per_ms - offset;
}

bool sdl::smooth_running() { return g_wanted && window != nullptr; }

bool sdl::simulated_refresh() {
#ifdef __EMSCRIPTEN__
    return false;  // the browser's animation frame is the refresh
#else
    return !vsync && (options.refresh > 0 || smooth_running());
#endif
}

double sdl::refresh_period_ms() {
    if (options.refresh > 0) return 1000.0 / options.refresh;
    SDL_DisplayMode mode{};
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return 1000.0 / mode.refresh_rate;
    return 1000.0 / 60;
}

void sdl::wait_for_refresh() {
    if (!simulated_refresh()) return;
    const double now = precise_ms();
    if (g_first_refresh < 0) {
        g_first_refresh = now;
        g_last_refresh = 0;
        return;
    }
    // A frame late for its refresh is shown at once, as late as it is.
    const double when = g_target >= 0 ? g_target : next_refresh(now);
    g_target = -1;
    sleep_until_ms(when);
    g_last_refresh = int64_t(std::lround((when - g_first_refresh) / refresh_period_ms()));
}

void sdl::presented() { g_last_present = precise_ms(); }

bool sdl::smooth_flip() {
    DrawNotes& notes = draw_notes();
    if (!smooth_running()) {
        notes.on = false;
        notes.list.clear();
        g_older.clear();
        g_newer.clear();
        g_pair = false;
        return false;
    }
    DrawList got;
    got.swap(notes.list);
    bool whole = notes.on && notes.whole;
    notes.on = true;
    notes.whole = true;
    // The draws make the frame when, drawn again over a surface no draw
    // leaves as it is (no stored pixel has that top byte), they give the
    // frame flipped.
    if (whole) {
        std::fill(g_between.px.begin(), g_between.px.end(), 0x01000000u);
        replay_draws(got, g_between);
        const Surface& back = back_surface();
        whole = std::memcmp(g_between.px.data(), back.px.data(), back.px.size() * sizeof(uint32_t)) == 0;
    }
    g_older.swap(g_newer);
    g_newer = std::move(got);
    g_pair = whole;
    if (g_pair) g_match = match_draws(g_older, g_newer);
    g_newer_flip = flip_count();
    return true;
}

void sdl::present_between_ticks(uint64_t next_due, bool may_wait) {
    const double now = precise_ms();
    double when = now;
    if (may_wait && simulated_refresh()) when = following_refresh(now);
    else if (may_wait && vsync && g_last_present >= 0) when = std::max(now, g_last_present + refresh_period_ms());
    // The next tick comes before the next refresh: it is run first (this
    // clock may run up to a millisecond ahead of milliseconds(), which the
    // runner asks: a short sleep, not a spin, meanwhile).
    if (may_wait && double(next_due) <= when) {
        sleep_until_ms(std::max(double(next_due), now + 0.2));
        return;
    }
    if (may_wait && simulated_refresh()) g_target = when;
    // The frame is drawn now and shown at the refresh (present waits for
    // it); the newer tick's frame is shown whole when the next is due.
    double t = std::clamp((when - (double(next_due) - 20.0)) / 20.0, 0.0, 1.0);
    // Never back: after a stall the runner carries on from the present, and
    // the next tick's due time moves on with it.
    if (g_shown_flip == g_newer_flip) t = std::max(t, g_shown_t);
    g_shown_flip = g_newer_flip;
    g_shown_t = g_pair ? t : 1.0;
    if (!g_pair) {
        present(back_surface().px.data(), double(g_newer_flip));
        return;
    }
    replay_draws(draws_between(g_older, g_newer, g_match, t), g_between);
    present(g_between.px.data(), double(g_newer_flip) - 1.0 + t);
}

}  // namespace plat
