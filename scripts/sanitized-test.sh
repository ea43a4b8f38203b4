#!/usr/bin/env bash
# Builds the game, the data tool, the data and the tests with sanitizers and
# runs the tests there. Other arguments go to ctest.
#
#   scripts/sanitized-test.sh            AddressSanitizer and UndefinedBehavior-
#                                        Sanitizer in build-asan/, the whole
#                                        suite, the random-play soak included
#   scripts/sanitized-test.sh thread     ThreadSanitizer in build-tsan/, the
#                                        tests of the sound (whose conversion
#                                        runs on worker threads) and the window
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
if [ "${1:-}" = thread ]; then
  shift
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYSADEK_SANITIZE=thread >/dev/null
  cmake --build build-tsan -j "$jobs" --target vysadek_tests vysadek_window_tests
  cd build-tsan
  ctest --output-on-failure -j "$jobs" -R '^(Sound|Window)\.' "$@"
else
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYSADEK_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs"
  cd build-asan
  ctest --output-on-failure -j "$jobs" "$@"
fi
