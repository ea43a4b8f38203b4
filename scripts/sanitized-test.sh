#!/usr/bin/env bash
# Builds the game, the data tool, the data and the tests with AddressSanitizer
# and UndefinedBehaviorSanitizer in build-asan/ and runs the whole suite
# there, the random-play soak included. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYSADEK_SANITIZE=ON >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build build-asan -j "$jobs"
cd build-asan
ctest --output-on-failure -j "$jobs" "$@"
