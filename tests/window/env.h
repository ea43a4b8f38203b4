// Setting an environment variable from a test, on Linux and under Windows
// (whose C library has no setenv).
#pragma once
#include <cstdlib>

namespace testenv {
inline void set(const char* name, const char* value, bool overwrite = true) {
    if (!overwrite && std::getenv(name)) return;
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}
}  // namespace testenv
