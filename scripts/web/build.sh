#!/usr/bin/env bash
# Builds the web edition into build-web/web/, a folder any web server serves
# as it is: the page (index.html, page.js, page.css), vysadek.js,
# vysadek.wasm and vysadek.data (the game data, loaded by the page before the
# game starts), and what makes it an installable app that starts offline
# (manifest.webmanifest, icon-192.png, icon-512.png, the service worker
# sw.js; cmake/WebApp.cmake). The test page, which takes the runner's options from its
# address, goes into build-web/web-test/ (for scripts/web/test.sh; never
# hosted).
#   1. SDL and the other libraries from Debian's sources, with Emscripten,
#      into a cache folder outside the clone (scripts/web/deps.sh; reused);
#   2. the game data with the native build in build/ (the data is the same
#      everywhere, and only a native data tool can run here);
#   3. the game with Emscripten into build-web/ (nothing but the game: no
#      data tool, no tests).
# Needs (Debian): emscripten, and what ./play needs. scripts/web/ci.sh
# installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=${VYSADEK_JOBS:-2}
export VYSADEK_JOBS=$jobs
# emcc's optimising link runs Debian's acorn through node.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

. scripts/deps/cross-build.sh
cross_build_start scripts/web/deps.sh

echo "Building the game for the web (build-web/web/)"
# pkg-config (zstd, libwebp's decoder) looks at the web libraries only.
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig PKG_CONFIG_PATH=
forget_other_libraries build-web
mkdir -p build-web
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DVYSADEK_TESTS=OFF -DVYSADEK_DATA_TOOL=OFF \
  -DVYSADEK_DATA_FROM="$root/build/game" "${launcher[@]}" >build-web/configure.log 2>&1 ||
  { tail -30 build-web/configure.log >&2; exit 1; }
cmake --build build-web -j "$jobs" --target vysadek web_page web_app >/dev/null
for f in index.html page-texts.js page.js page.css vysadek.js vysadek.wasm vysadek.data manifest.webmanifest icon-192.png icon-512.png sw.js; do
  printf '  build-web/web/%-20s %6s KB\n' "$f" "$(du -k "build-web/web/$f" | cut -f1)"
done
echo "  the test page: build-web/web-test/ (not to be hosted)"
