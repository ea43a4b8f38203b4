#include "signals.h"

#include <csignal>
#include <cstdlib>

namespace plat {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void note_signal(int sig) {
    if (g_signal) std::_Exit(128 + sig);  // asked twice: the run does not answer
    g_signal = sig;
}

}  // namespace

void catch_stop_signals() {
    std::signal(SIGINT, note_signal);
    std::signal(SIGTERM, note_signal);
#ifdef SIGHUP
    std::signal(SIGHUP, note_signal);
#endif
}

int stop_signal() { return g_signal; }

}  // namespace plat
