// The runs: headless (ticks back to back, the input script delivered as
// the events of each tick) and in a window (the 20 ms timer, the window's
// events, a script played into its queue), and what both deliver to the
// game between ticks.
#include "shell/runner.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "levels/levels.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/pictures.h"
#include "platform/signals.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "shell/record.h"
#include "shell/shell.h"
#include "shell/trace.h"
#include "state/data.h"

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

void deliver_window_events(const std::function<void(const plat::InputEvent&)>& seen) {
    std::vector<plat::InputEvent> arrived;
    for (plat::InputEvent m; plat::pop_mouse_event(m);) arrived.push_back(m);
    for (const plat::InputEvent& m : arrived) {
        if (seen) seen(m);
        plat::push_mouse_event(m);
        deliver_events();
    }
    deliver_events();
}

// A run started in a level: the rest of its pictures, and the menu's, once
// its first tick has shown the first view.
void after_first_tick(int level) {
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

void apply_script_event(const ScriptEvent& e) {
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

namespace {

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
            apply_script_event(o.input[next++]);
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

plat::TouchScreen touch_screen_now() {
    if (game.title_screen) return plat::TouchScreen::title;
    if (settings_shown()) return plat::TouchScreen::menu;
    if (game.quit_prompt) return plat::TouchScreen::prompt;
    if (game.paused) return plat::TouchScreen::pause;
    return game.in_menu ? plat::TouchScreen::menu : plat::TouchScreen::play;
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
            plat::touch_tick(touch_screen_now());
            r.tick_prepared = true;
        }
        if (!plat::pump_events()) return over;
        // The window's events count for the coming tick.
        deliver_window_events([&r](const plat::InputEvent& m) { r.rec.add(to_script(m, r.tick)); });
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

