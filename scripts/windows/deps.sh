#!/usr/bin/env bash
# Builds the libraries the Windows edition links against (MinGW-w64; SDL,
# SDL_mixer, SDL_ttf and SDL_image as DLLs) and prints their folder on the
# last line: scripts/deps/build-libraries.sh says how.
exec "$(dirname "$0")/../deps/build-libraries.sh" windows
