#!/usr/bin/env bash
# Builds the libraries the web edition links against (Emscripten; all
# static, no threads) and prints their folder on the last line:
# scripts/deps/build-libraries.sh says how.
exec "$(dirname "$0")/../deps/build-libraries.sh" web
