#!/usr/bin/env bash
# Builds the Windows edition (64-bit, Windows 10 and 11) on Linux and packs
# it into build-windows/vysadek-VERSION-windows-x86_64.zip:
#   1. SDL and the other libraries from Debian's sources, into a cache
#      folder outside the clone (scripts/windows/deps.sh; reused);
#   2. the game data with the native build in build/ (the data is the same
#      on every system, and only a native data tool can run here);
#   3. the game with MinGW-w64 into build-windows/ (build-windows/game is a
#      complete game folder: vysadek.exe, the DLLs, data\, levely\);
#   4. the zip: that folder, stripped, with the licences and a read-me.
# Needs (Debian): g++-mingw-w64-x86-64-posix, and what ./play needs.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=${VYSADEK_JOBS:-2}
export VYSADEK_JOBS=$jobs

. scripts/deps/cross-build.sh
cross_build_start scripts/windows/deps.sh

echo "Building the game for Windows (build-windows/)"
forget_other_libraries build-windows
cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DVYSADEK_WINDOWS_DEPS="$deps" -DVYSADEK_DATA_FROM="$root/build/game" "${launcher[@]}" >/dev/null
# A game folder played in (by the tests, by hand) gets the shipped progress
# file back.
rm -f build-windows/game/data/al0.dat
# What goes into the zip (test.sh builds the tests in the same folder).
cmake --build build-windows -j "$jobs" --target vysadek game_dlls game_data >/dev/null

version=$(sed -n 's/^project(vysadek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=vysadek-$version-windows-x86_64
stage=build-windows/zip
rm -rf "$stage" "build-windows/$name.zip"
cmake --install build-windows --prefix "$stage/$name" --strip >/dev/null
x86_64-w64-mingw32-strip --strip-unneeded "$stage/$name"/*.dll
(cd "$stage" && zip -q -r -X -9 "../$name.zip" "$name")
echo "build-windows/$name.zip ($(du -k "build-windows/$name.zip" | cut -f1) KB)"
