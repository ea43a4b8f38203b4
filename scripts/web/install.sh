#!/usr/bin/env bash
# Installs Debian's packages the web edition needs when they are missing:
# Emscripten (3.1.6 in Debian 12, with its prebuilt system libraries; it
# builds offline) and what ./play needs for the native data build. With
# --test, Chromium and node too, for scripts/web/test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh >/dev/null
packages=(emscripten python3 dpkg-dev)
[ "${1:-}" = --test ] && packages+=(chromium nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A node from elsewhere (nodesource) brings its own npm.
if [ "${1:-}" = --test ] && command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  { $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null ||
    { $sudo apt-get update -q </dev/null && $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null; }
  } >/dev/null
fi
