#!/usr/bin/env bash
# Installs what the build needs (the distribution's packages) when it is
# missing, then configures the build folder. Used by ./play and ./test.
set -euo pipefail
cd "$(dirname "$0")/.."

# The build's, then the tests' (the install and package checks: appstream,
# desktop-file-utils, dpkg-dev, file, lintian; the window's class under Xvfb:
# xvfb, x11-utils). README lists them.
packages=(cmake make g++ pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
          libsdl2-image-dev libzstd-dev libwebp-dev librsvg2-dev libmp3lame-dev libvorbis-dev libogg-dev
          help2man
          fonts-roboto-unhinted fonts-dejavu-core
          libgtest-dev appstream desktop-file-utils dpkg-dev file lintian xvfb x11-utils)

scripts/install-packages.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
