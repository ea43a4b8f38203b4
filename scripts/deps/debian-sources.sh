#!/usr/bin/env bash
# Fetches Debian's source packages at the versions pinned in
# scripts/deps/packages.txt, checks them and unpacks each into
# DEST/NAME-VERSION/ (the version without its epoch). Prints those folders,
# one a line, in the order asked; what it does goes to the error output.
#
#   scripts/deps/debian-sources.sh DEST NAME...
#   scripts/deps/debian-sources.sh --show DEST [NAME...]  # the versions the archive serves
#   scripts/deps/debian-sources.sh --entries DIR [SOURCES.LIST SOURCES.LIST.D]
#
# A package is fetched once: its .dsc and files stay in DEST. Each is
# fetched as exactly NAME=VERSION (apt checks it against the archive's
# signed lists); its .dsc must carry a valid signature of a Debian developer
# or maintainer (Debian's keyring, the package debian-keyring) and strong
# checksums of its files, and its unpacked changelog the pinned version, or
# it is refused. An unpacked folder is checked again
# each time it is asked for.
#
# The deb-src entries come from the machine's own deb entries: every
# enabled `deb` entry of its apt sources (the one-line sources.list and
# *.list files, and the deb822 *.sources files) is repeated as `deb-src`
# with the same URIs, suites, components and options (the security suite
# included). They are written into DEST/apt/, with lists of their own
# there: the machine's apt configuration is read, never changed, and a
# machine with its own mirror keeps using it. --entries writes them into DIR
# (from the given files) and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
table=${VYSADEK_DEPS_PACKAGES:-$here/packages.txt}

say() { echo "$*" >&2; }
die() { echo "debian-sources.sh: $*" >&2; exit 1; }

# ---- the deb-src entries, from the machine's deb entries
derive_entries() {  # OUT SOURCES.LIST SOURCES.LIST.D
  local out=$1 list=$2 parts=$3 f
  rm -rf "$out"
  mkdir -p "$out/sources.list.d"
  : >"$out/sources.list"
  # One-line entries: "deb [options] URI SUITE [COMPONENT...]".
  for f in "$list" "$parts"/*.list; do
    [ -f "$f" ] || continue
    awk '{ sub(/^[ \t]+/, "") }
         /^deb[ \t]/ { sub(/^deb/, "deb-src"); print }' "$f" >>"$out/sources.list"
  done
  # deb822 stanzas: each enabled one whose Types has deb, again with
  # Types: deb-src and every other field as it is (a Signed-By key block
  # too).
  for f in "$parts"/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush(   i, t) {
           if (n > 0 && types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no") {
             for (i = 1; i <= n; i++) {
               if (i == typesline) print "Types: deb-src"
               else if (!(i in typesmore)) print line[i]
             }
             print ""
           }
           n = 0; types = ""; enabled = ""; typesline = 0; field = ""
           delete line; delete typesmore
         }
         /^#/ { next }
         /^[ \t]*$/ { flush(); next }
         /^[ \t]/ { line[++n] = $0; if (field == "types") { types = types " " $0; typesmore[n] = 1 }; next }
         { line[++n] = $0
           field = tolower($0); sub(/[ \t]*:.*/, "", field)
           value = $0; sub(/^[^:]*:[ \t]*/, "", value)
           if (field == "types") { types = value; typesline = n }
           if (field == "enabled") enabled = value }
         END { flush() }' "$f" >"$out/sources.list.d/$(basename "$f")"
    [ -s "$out/sources.list.d/$(basename "$f")" ] || rm -f "$out/sources.list.d/$(basename "$f")"
  done
  [ -s "$out/sources.list" ] || [ -n "$(ls -A "$out/sources.list.d")" ]
}

if [ "${1:-}" = --entries ]; then
  [ $# -ge 2 ] || die "--entries DIR [SOURCES.LIST SOURCES.LIST.D]"
  out=$2
  if [ $# -ge 4 ]; then list=$3 parts=$4
  else eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  fi
  derive_entries "$out" "$list" "$parts" || die "no deb entry in $list or $parts"
  exit 0
fi

show=0
if [ "${1:-}" = --show ]; then show=1; shift; fi
[ $# -ge 1 ] || die "DEST NAME..."
dest=$1; shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
# One at a time (the Windows and the web libraries may be built at once).
exec 9>"$dest/.lock"
flock 9

pinned() {  # NAME -> VERSION from the table
  local v
  v=$(awk -F= -v n="$1" '!/^[ \t]*#/ && $1 == n { print $2 }' "$table")
  [ -n "$v" ] || die "$1 has no version in $table"
  echo "$v"
}
folder() {  # NAME VERSION -> DEST/NAME-VERSION (no epoch)
  echo "$dest/$1-${2#*:}"
}
# The .dsc's signature, by gpgv against Debian's keyrings of developers and
# maintainers (those dpkg-source reads). Not dpkg-source's own check: that
# also refuses a key whose self-signatures use SHA-1, and bookworm's
# debian-keyring still holds such keys of developers who sign uploads today
# (the security team's libwebp 1.2.4-0.2+deb12u1, say). The signature itself
# must use SHA-2.
check_signature() {  # DSC
  local status keyrings=() k
  for k in debian-keyring debian-maintainers debian-nonupload; do
    [ -f "/usr/share/keyrings/$k.gpg" ] && keyrings+=(--keyring "/usr/share/keyrings/$k.gpg")
  done
  [ ${#keyrings[@]} -gt 0 ] || die "Debian's keyring is missing (Debian: debian-keyring)"
  status=$(gpgv --status-fd 1 "${keyrings[@]}" "$1" 2>"$1.gpgv.log") ||
    { cat "$1.gpgv.log" >&2; die "$1 carries no valid signature of a Debian developer or maintainer"; }
  rm -f "$1.gpgv.log"
  # VALIDSIG FINGERPRINT DATE TIMESTAMP EXPIRES VERSION RESERVED KEY-ALGO HASH-ALGO ...:
  # 8, 9, 10 and 11 are SHA-256, -384, -512 and -224.
  awk '$2 == "VALIDSIG" && $10 ~ /^(8|9|10|11)$/ { ok = 1 } $2 == "REVKEYSIG" { bad = 1 }
       END { exit !(ok && !bad) }' <<<"$status" ||
    die "$1: its signature is not a valid SHA-2 signature of a key in force: $(grep -E 'SIG ' <<<"$status" | tr '\n' ' ')"
}
changelog_version() {  # FOLDER -> the version its debian/changelog names
  dpkg-parsechangelog -l "$1/debian/changelog" -S Version 2>/dev/null || true
}

if [ $show -eq 1 ] && [ $# -eq 0 ]; then
  set -- $(awk -F= '!/^[ \t]*#/ && NF == 2 { print $1 }' "$table")
fi

sudo=""
[ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null && sudo="sudo"

# A deb-src file an earlier version of this script put into the machine's
# own apt sources (naming a host of its own): its entries are derived from
# the machine's now, and kept out of the machine's configuration.
eval "$(apt-config shell etc_parts Dir::Etc::sourceparts/d)"
old_entry=${etc_parts%/}/vysadek-deb-src.sources
if [ -f "$old_entry" ]; then
  say "Removing $old_entry (an earlier deb-src entry of ours; the entries are derived from the machine's own now)"
  $sudo rm -f "$old_entry" || say "could not remove $old_entry"
fi

need=() unpack=0
if [ $show -eq 0 ]; then
  for name in "$@"; do
    v=$(pinned "$name")
    [ -d "$(folder "$name" "$v")" ] && continue
    unpack=1
    [ -f "$dest/${name}_${v#*:}.dsc" ] || need+=("$name=$v")
  done
fi
if [ $show -eq 1 ] || [ $unpack -eq 1 ]; then
  command -v dpkg-source >/dev/null && command -v gpgv >/dev/null &&
    [ -f /usr/share/keyrings/debian-keyring.gpg ] ||
    "$here/../install-packages.sh" --no-recommends dpkg-dev debian-keyring gpgv
fi

if [ $show -eq 1 ] || [ ${#need[@]} -gt 0 ]; then
  apt=$dest/apt
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  derive_entries "$apt/etc" "$list" "$parts" || die "the machine's apt sources have no deb entry to derive deb-src entries from"
  mkdir -p "$apt/lists/partial" "$apt/cache"
  apt_opts=(-o "Dir::Etc::sourcelist=$apt/etc/sources.list" -o "Dir::Etc::sourceparts=$apt/etc/sources.list.d"
            -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
            -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=$(id -un)")
  say "Reading the source lists of the machine's archive (deb-src entries derived from its deb entries, in $apt/etc)"
  apt-get "${apt_opts[@]}" update -q </dev/null >"$apt/update.log" 2>&1 ||
    { cat "$apt/update.log" >&2; die "apt-get update of the deb-src entries failed"; }
  served() {  # NAME -> the versions the archive serves, one a line
    apt-cache "${apt_opts[@]}" showsrc --only-source "$1" 2>/dev/null |
      awk -v n="$1" '/^Package:/ { p = $2 } /^Version:/ && p == n { print $2 }' | sort -u
  }
  if [ $show -eq 1 ]; then
    for name in "$@"; do
      printf '%s=%s\n' "$name" "$(served "$name" | tr '\n' ' ' | sed 's/ $//')"
    done
    exit 0
  fi
  for p in "${need[@]}"; do
    served "${p%%=*}" | grep -qxF "${p#*=}" ||
      die "the archive does not serve ${p%%=*} ${p#*=} (it serves: $(served "${p%%=*}" | tr '\n' ' ')); change $table"
  done
  say "Downloading Debian source packages: ${need[*]}"
  (cd "$dest" && apt-get "${apt_opts[@]}" source --download-only --only-source -q "${need[@]}" </dev/null \
     >"$apt/source.log" 2>&1) || { cat "$apt/source.log" >&2; die "apt-get source failed"; }
fi

for name in "$@"; do
  v=$(pinned "$name")
  dir=$(folder "$name" "$v")
  if [ ! -d "$dir" ]; then
    dsc=$dest/${name}_${v#*:}.dsc
    [ -f "$dsc" ] || die "$dsc is missing"
    [ "$(sed -n 's/^Source: *//p' "$dsc" | head -1)" = "$name" ] &&
      [ "$(sed -n 's/^Version: *//p' "$dsc" | head -1)" = "$v" ] ||
      die "$dsc is not $name $v"
    say "Checking and unpacking $name $v"
    check_signature "$dsc"
    rm -rf "$dir.new"
    (cd "$dest" && dpkg-source --require-strong-checksums \
       -x "$(basename "$dsc")" "$(basename "$dir").new" >"$dir.log" 2>&1) ||
      { cat "$dir.log" >&2; rm -rf "$dir.new"; die "$dsc was refused (its files' checksums)"; }
    rm -f "$dir.log"
    got=$(changelog_version "$dir.new")
    [ "$got" = "$v" ] || { rm -rf "$dir.new"; die "$dsc unpacked as version '${got}', not the pinned $v"; }
    mv "$dir.new" "$dir"
  fi
  got=$(changelog_version "$dir")
  [ "$got" = "$v" ] || die "$dir holds $name version '${got}', not the pinned $v (remove it to fetch it again)"
  echo "$dir"
done
