// The window tests run under SDL's dummy video and sound drivers, however
// they are started, unless the environment names other drivers.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool dummy_drivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
