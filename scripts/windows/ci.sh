#!/usr/bin/env bash
# The Windows stage of .ci/run: installs what it needs when missing (the
# MinGW-w64 compilers, Wine, Xvfb and xwd), builds the zip, runs the Windows
# tests and says how long each part took.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(g++-mingw-w64-x86-64-posix wine64 xvfb x11-apps zip dpkg-dev)
scripts/install-packages.sh --no-recommends "${packages[@]}"

command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 1; }

start=$(date +%s)
scripts/windows/build.sh
built=$(date +%s)
scripts/windows/test.sh
done=$(date +%s)
echo "Windows stage: build $((built - start)) s, tests $((done - built)) s"
