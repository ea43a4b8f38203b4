#!/usr/bin/env bash
# scripts/deps/debian-sources.sh without the network: the deb-src entries it
# derives from a machine's apt sources (tests/deps/apt/, both formats, against
# tests/deps/expected/), the earlier deb-src file of ours it takes out of the
# machine's sources, and the pinned versions it holds a source to.
# Exit 77 (skipped) without dpkg-dev or apt.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$here/../../scripts/deps/debian-sources.sh
command -v apt-config >/dev/null && command -v dpkg-parsechangelog >/dev/null ||
  { echo "apt-config or dpkg-parsechangelog (dpkg-dev) is missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A machine whose apt sources are a copy of the fixture, named by APT_CONFIG.
cp -r "$here/apt" "$work/etc"
cat >"$work/apt.conf" <<CONF
Dir::Etc::sourcelist "$work/etc/sources.list";
Dir::Etc::sourceparts "$work/etc/sources.list.d";
CONF
export APT_CONFIG=$work/apt.conf

# ---- the entries: every enabled deb entry again as deb-src, nothing else
# (not the deb-src entries, the disabled stanza, the comments), from the
# files given and from the files apt's configuration names.
"$script" --entries "$work/given" "$here/apt/sources.list" "$here/apt/sources.list.d" ||
  fail "--entries with the files given failed"
diff -r "$here/expected" "$work/given" >"$work/given.diff" ||
  fail "the entries derived from the given files differ: $(cat "$work/given.diff")"
"$script" --entries "$work/configured" || fail "--entries from apt's configuration failed"
diff -r "$here/expected" "$work/configured" >"$work/configured.diff" ||
  fail "the entries derived from apt's configuration differ: $(cat "$work/configured.diff")"
mkdir -p "$work/none/sources.list.d"
: >"$work/none/sources.list"
if "$script" --entries "$work/none-out" "$work/none/sources.list" "$work/none/sources.list.d" 2>/dev/null; then
  fail "a machine without a deb entry gave deb-src entries"
fi

# ---- the pins: a fixture table and sources already unpacked or downloaded
table=$work/packages.txt
cat >"$table" <<TABLE
# name=version
demo=1.0-2
withepoch=1:2.0-1
changed=3.0-1
unsigned=4.0-1
relabelled=5.0-1
TABLE
export VYSADEK_DEPS_PACKAGES=$table
dest=$work/sources
changelog() {  # FOLDER NAME VERSION
  mkdir -p "$1/debian"
  printf '%s (%s) bookworm; urgency=medium\n\n  * A test.\n\n -- A Tester <tester@example.invalid>  Mon, 04 Jan 2027 00:00:00 +0000\n' \
    "$2" "$3" >"$1/debian/changelog"
}
changelog "$dest/demo-1.0-2" demo 1.0-2
changelog "$dest/withepoch-2.0-1" withepoch 1:2.0-1
changelog "$dest/changed-3.0-1" changed 3.0-2
printf 'Format: 3.0 (quilt)\nSource: unsigned\nVersion: 4.0-1\n' >"$dest/unsigned_4.0-1.dsc"
printf 'Format: 3.0 (quilt)\nSource: relabelled\nVersion: 5.0-0\n' >"$dest/relabelled_5.0-1.dsc"

# case: names | what it must print (exit 0) or what the refusal must say
cases=(
  "demo withepoch|$dest/demo-1.0-2 $dest/withepoch-2.0-1"
  "changed|!holds changed version '3.0-2', not the pinned 3.0-1"
  "missing|!missing has no version in"
)
# A downloaded source is checked with Debian's keyring, which the script
# would install first.
if command -v dpkg-source >/dev/null && command -v gpgv >/dev/null &&
   [ -f /usr/share/keyrings/debian-keyring.gpg ]; then
  cases+=("unsigned|!unsigned_4.0-1.dsc carries no valid signature"
          "relabelled|!relabelled_5.0-1.dsc is not relabelled 5.0-1")
else
  echo "Debian's keyring (debian-keyring) is not installed: the downloaded sources' cases are skipped"
fi
for c in "${cases[@]}"; do
  names=${c%%|*} want=${c#*|}
  # shellcheck disable=SC2086
  got=$("$script" "$dest" $names 2>"$work/err" | tr '\n' ' ' | sed 's/ $//')
  rc=${PIPESTATUS[0]}
  if [ "${want:0:1}" = '!' ]; then
    [ "$rc" -ne 0 ] && grep -qF -- "${want:1}" "$work/err" ||
      fail "$names: not refused with '${want:1}' (exit $rc: $(cat "$work/err"))"
  else
    [ "$rc" -eq 0 ] && [ "$got" = "$want" ] || fail "$names: exit $rc, printed '$got', not '$want' ($(cat "$work/err"))"
  fi
done
[ -d "$dest/unsigned-4.0-1" ] && fail "the unsigned source was unpacked"

# The earlier deb-src file of ours is gone from the machine's sources, and
# nothing else.
[ -e "$work/etc/sources.list.d/vysadek-deb-src.sources" ] &&
  fail "the earlier deb-src file (vysadek-deb-src.sources) is still among the machine's sources"
for f in sources.list sources.list.d/debian.sources sources.list.d/extra.list sources.list.d/other.sources; do
  cmp -s "$here/apt/$f" "$work/etc/$f" || fail "$f of the machine's sources was changed"
done

[ $failures -eq 0 ] && echo "debian-sources.sh: all cases hold"
[ $failures -eq 0 ]
