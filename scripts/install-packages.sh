#!/usr/bin/env bash
# Installs those of the given Debian packages that are missing, quietly,
# trying once more after an `apt-get update` when the lists are stale.
#
#   scripts/install-packages.sh [--no-recommends] PACKAGE...
#
# Used by scripts/setup.sh (the native build) and the Windows and web stages.
set -euo pipefail
options=()
if [ "${1:-}" = --no-recommends ]; then
  options+=(--no-install-recommends)
  shift
fi
command -v dpkg-query >/dev/null 2>&1 || exit 0  # not a Debian system: nothing to do
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
{ $sudo apt-get install -y -q "${options[@]}" "${missing[@]}" </dev/null ||
  { $sudo apt-get update -q </dev/null && $sudo apt-get install -y -q "${options[@]}" "${missing[@]}" </dev/null; }
} >/dev/null
