#!/usr/bin/env bash
# Installs Debian's packages the web edition needs when they are missing:
# Emscripten (3.1.6 in Debian 12, with its prebuilt system libraries; it
# builds offline), fonttools (the page's fonts are cut down to the letters
# it draws) and what ./play needs for the native data build. With
# --test, Chromium and node too, for scripts/web/test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh >/dev/null
packages=(emscripten python3 dpkg-dev fonttools)
[ "${1:-}" = --test ] && packages+=(chromium nodejs npm)
# A node from elsewhere (nodesource) brings its own npm.
if [ "${1:-}" = --test ] && command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${packages[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  packages=("${kept[@]}")
fi
scripts/install-packages.sh --no-recommends "${packages[@]}"
