#!/usr/bin/env bash
# Downloads Debian's source packages of the given names into DEST (once: a
# package whose .dsc is already there is not fetched again) and unpacks each
# into DEST/NAME-VERSION/. Prints nothing but what it does.
#
#   scripts/deps/debian-sources.sh DEST libsdl2 libsdl2-mixer ...
#
# apt-get source needs a deb-src entry. When the machine has none, this adds
# one for Debian's own archive in a file of its own,
# /etc/apt/sources.list.d/vysadek-deb-src.sources, and says so.
set -euo pipefail
dest=$1; shift
mkdir -p "$dest"

have_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}

need=()
for p in "$@"; do
  ls "$dest"/"${p}"_*.dsc >/dev/null 2>&1 || need+=("$p")
done

if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if ! have_deb_src; then
    suites=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    echo "No deb-src entry in the apt sources: adding /etc/apt/sources.list.d/vysadek-deb-src.sources (Debian $suites, main)"
    $sudo tee /etc/apt/sources.list.d/vysadek-deb-src.sources >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suites $suites-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    $sudo apt-get update -q </dev/null >/dev/null
  fi
  command -v dpkg-source >/dev/null || $sudo apt-get install -y -q dpkg-dev </dev/null >/dev/null
  echo "Downloading Debian source packages: ${need[*]}"
  (cd "$dest" && apt-get source --download-only -q "${need[@]}" </dev/null >/dev/null) || {
    $sudo apt-get update -q </dev/null >/dev/null
    (cd "$dest" && apt-get source --download-only -q "${need[@]}" </dev/null >/dev/null)
  }
fi

# Unpack each .dsc once.
for dsc in "$dest"/*.dsc; do
  [ -e "$dsc" ] || continue
  base=$(basename "$dsc" .dsc)          # name_version
  name=${base%%_*}
  version=${base#*_}
  version=${version#*:}
  upstream=${version%-*}
  dir="$dest/$name-$upstream"
  if [ ! -d "$dir" ]; then
    (cd "$dest" && dpkg-source --no-check -x "$(basename "$dsc")" "$(basename "$dir")" >/dev/null)
  fi
done
