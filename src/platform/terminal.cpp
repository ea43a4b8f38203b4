#include "entry.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace plat {

#ifdef _WIN32

void attach_terminal() {
    // A handle that leads somewhere (a file, a pipe, a console) was given
    // by whoever started the program and stays as it is.
    auto given = [](DWORD which) {
        HANDLE h = GetStdHandle(which);
        return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
    };
    const bool out = given(STD_OUTPUT_HANDLE), err = given(STD_ERROR_HANDLE);
    if (out && err) return;
    // Started from the Explorer there is no console to attach to, and
    // nothing is printed.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, 4096);
    if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

#else

void attach_terminal() {}

#endif

}  // namespace plat
