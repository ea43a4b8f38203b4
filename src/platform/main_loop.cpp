#include "main_loop.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "pictures.h"
#include "sound.h"
#include "system.h"
#include "window_sdl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace plat {

#ifndef __EMSCRIPTEN__

int run_loop(std::function<LoopPass()> pass, std::function<int()> finish) {
    for (;;) {
        const LoopPass p = pass();
        if (p.what == LoopPass::Over) break;
        if (p.what != LoopPass::Waiting) continue;
        // Smooth motion presents at the display's refresh while it waits
        // (the present waits for the refresh); the ticks keep their 20 ms.
        if (sdl::smooth_running()) {
            sdl::present_between_ticks(p.next_due, true);
            continue;
        }
        const uint64_t now = milliseconds();
        sleep_until(std::min(p.next_due, now + 5));
    }
    return finish();
}

void files_changed() {}

void frame_shown() {}

namespace {
int g_pointer_for_play = -1;  // not said yet
}

// In play the mouse's steps aim (the system's pointer held in the window,
// relative motion); in the title and the menus the game's pointer goes where
// the system's is, so a tablet, a touch screen or a remote desktop points
// as a mouse does.
bool pointer_moves_by_steps() { return g_pointer_for_play == 1; }

void pointer_for_play(bool playing) {
    if (g_pointer_for_play == int(playing)) return;
    g_pointer_for_play = playing;
    sdl::steer_pointer_by_steps(playing);
}

#else

namespace {

// At most this many ticks in one animation frame: a frame late by a little
// catches up, a tab brought back from the background does not race (the
// runner carries on from the present after a stall).
constexpr int ticks_per_frame = 4;

struct Loop {
    std::function<LoopPass()> pass;
    std::function<int()> finish;
};

void end(Loop* loop, int status) {
    emscripten_cancel_main_loop();
    shutdown();
    delete loop;
    emscripten_force_exit(status);
}

void frame(void* arg) {
    Loop* loop = static_cast<Loop*>(arg);
    try {
        for (int ticks = 0; ticks < ticks_per_frame;) {
            const LoopPass p = loop->pass();
            if (p.what == LoopPass::Over) {
                end(loop, loop->finish());
                return;
            }
            if (p.what == LoopPass::Waiting) {
                // The time left before the next tick unpacks pictures and
                // converts sounds that still wait (at most 8 ms of it, so
                // the frame is not late); the pictures first, as the next
                // screen draws them.
                const uint64_t until = std::min(p.next_due, milliseconds() + 8);
                if (!unpack_waiting_pictures(until)) convert_waiting_sounds(until);
                // The animation frame is the refresh: smooth motion shows
                // the frame between the last two ticks.
                if (sdl::smooth_running()) sdl::present_between_ticks(p.next_due, false);
                break;
            }
            ++ticks;
        }
    } catch (const std::exception& e) {
        // main()'s own handler is gone: the browser called this frame.
        show_error(std::string("stopped: ") + e.what());
        end(loop, 1);
    }
}

bool g_first_frame_shown = false;
int g_pointer_for_play = -1;

}  // namespace

int run_loop(std::function<LoopPass()> pass, std::function<int()> finish) {
    // The browser calls back after this function's caller has returned:
    // the loop's state lives on the heap.
    auto* loop = new Loop{std::move(pass), std::move(finish)};
    // 0 frames a second: the browser's animation frame sets the pace.
    emscripten_set_main_loop_arg(frame, loop, 0, 1);
    return 0;  // not reached: the call above hands the thread to the browser
}

void frame_shown() {
    if (g_first_frame_shown) return;
    g_first_frame_shown = true;
    EM_ASM({ Module.firstFrameAt = performance.now(); });
}

bool pointer_moves_by_steps() {
    return EM_ASM_INT({ return document.pointerLockElement === Module.canvas ? 1 : 0; }) != 0;
}

void pointer_for_play(bool playing) {
    if (g_pointer_for_play == int(playing)) return;
    g_pointer_for_play = playing;
    // The page asks for the lock at the player's next click on the canvas
    // (a browser grants it only during a gesture) and lets it go here.
    EM_ASM({
        Module.pointerWanted = !!$0;
        if (!$0 && document.pointerLockElement === Module.canvas) document.exitPointerLock();
    }, playing ? 1 : 0);
}

void files_changed() {
    // The page mounts its lasting folder (IndexedDB) and keeps it in step.
    EM_ASM({
        if (Module.saveFiles) Module.saveFiles();
    });
}

#endif

}  // namespace plat
