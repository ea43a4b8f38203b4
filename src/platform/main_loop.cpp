#include "main_loop.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "system.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace plat {

#ifndef __EMSCRIPTEN__

int run_loop(std::function<LoopPass()> pass, std::function<int()> finish) {
    for (;;) {
        const LoopPass p = pass();
        if (p.what == LoopPass::Over) break;
        if (p.what == LoopPass::Waiting) {
            const uint64_t now = milliseconds();
            sleep_until(std::min(p.next_due, now + 5));
        }
    }
    return finish();
}

void files_changed() {}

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
            if (p.what == LoopPass::Waiting) break;
            ++ticks;
        }
    } catch (const std::exception& e) {
        // main()'s own handler is gone: the browser called this frame.
        show_error(std::string("stopped: ") + e.what());
        end(loop, 1);
    }
}

}  // namespace

int run_loop(std::function<LoopPass()> pass, std::function<int()> finish) {
    // The browser calls back after this function's caller has returned:
    // the loop's state lives on the heap.
    auto* loop = new Loop{std::move(pass), std::move(finish)};
    // 0 frames a second: the browser's animation frame sets the pace.
    emscripten_set_main_loop_arg(frame, loop, 0, 1);
    return 0;  // not reached: the call above hands the thread to the browser
}

void files_changed() {
    // The page mounts its lasting folder (IndexedDB) and keeps it in step.
    EM_ASM({
        if (Module.saveFiles) Module.saveFiles();
    });
}

#endif

}  // namespace plat
