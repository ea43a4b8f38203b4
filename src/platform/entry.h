// The program's entry point as each system wants it. On Windows the program
// is a window program: SDL2main supplies WinMain, which calls main with the
// command line in UTF-8.
#pragma once
#include <SDL_main.h>

namespace plat {

// Gives --help, --version and a headless run's messages to the terminal that
// started the program. A Windows window program has no standard output of
// its own: it takes the console of the command prompt that started it, for
// whichever of stdout and stderr was not redirected (to a file, a pipe).
// Does nothing elsewhere.
void attach_terminal();

}  // namespace plat
