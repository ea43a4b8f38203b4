// The window tests run under SDL's dummy video and sound drivers, however
// they are started, unless the environment names other drivers.
#include "env.h"

namespace {
[[maybe_unused]] const bool dummy_drivers = [] {
    testenv::set("SDL_VIDEODRIVER", "dummy", false);
    testenv::set("SDL_AUDIODRIVER", "dummy", false);
    return true;
}();
}  // namespace
