#!/usr/bin/env bash
# Installs the game into a temporary prefix and plays the installed copy as a
# user who cannot write to the prefix, from a folder holding an unrelated
# data/: the data must come from the prefix and the progress must land in the
# user's data folder.
#   check_install.sh BUILD_DIR VERSION APP_ID BINDIR DATADIR
# (BINDIR and DATADIR: the program's and the data's folders below the prefix)
set -euo pipefail
build=$1 version=$2 app=$3 bindir=$4 datadir=$5

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in $bindir/vysadek $datadir/data/zelvan.dat $datadir/data/al0.dat \
         $datadir/data/fonts/Roboto-Black.ttf $datadir/data/fonts/DejaVuSans.ttf \
         $datadir/levely/poz1.bmp share/applications/$app.desktop \
         share/icons/hicolor/48x48/apps/$app.png share/icons/hicolor/scalable/apps/$app.svg \
         share/metainfo/$app.metainfo.xml share/doc/vysadek/LICENSE share/doc/vysadek/COPYING \
         share/doc/vysadek/copyright; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
if [ -f "$build/dist/vysadek.6.gz" ]; then  # unless built with VYSADEK_MAN_PAGE=OFF
    [ -f "$prefix/share/man/man6/vysadek.6.gz" ] || fail "the manual page is not installed"
fi
# The PNG header's size fields: 48 x 48.
size=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/48x48/apps/$app.png" | tr -d ' \n')
[ "$size" = "0000003000000030" ] || fail "the icon is not 48 x 48 ($size)"
grep -q "^Icon=$app\$" "$prefix/share/applications/$app.desktop" || fail "the desktop file names another icon"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app.metainfo.xml" || fail "metainfo lacks $version"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"
else
    echo "note: appstreamcli not installed, metainfo not validated"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop-file-validate"
fi
[ "$("$prefix/$bindir/vysadek" --version)" = "vysadek $version" ] || fail "--version"

# A player without write access: everything in the prefix read-only, and,
# when the test runs as root (who writes anywhere), the game runs as nobody.
chmod -R a-w "$prefix"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
        as_player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    else
        echo "skipped: running as root without setpriv to become another user"
        exit 77
    fi
fi
mkdir -p "$work/home" "$work/elsewhere/data"
echo "not the game's" >"$work/elsewhere/data/zelvan.dat"
chmod -R a+rwx "$work/home" "$work/elsewhere"
play() {
    (cd "$work/elsewhere" &&
     "${as_player[@]}" env -i HOME="$work/home" XDG_DATA_HOME="$work/home/xdg" PATH=/usr/bin:/bin \
         SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/$bindir/vysadek" "$@")
}
progress=$work/home/xdg/vysadek/al0.dat
# A window run places the progress: an installed copy keeps it in the user's
# folder, seeded from the shipped file.
play --windowed --ticks 3 >"$work/log" 2>&1 || { cat "$work/log"; fail "the installed game did not run"; }
[ "$(od -An -c "$progress" | tr -d ' ')" = '1\r\n' ] || fail "progress not seeded from the shipped file"
# A headless run keeps what it reaches in memory: nothing changes.
play --headless --level 2 --ticks 3 >"$work/log" 2>&1 || { cat "$work/log"; fail "level 2 did not run"; }
[ "$(od -An -c "$progress" | tr -d ' ')" = '1\r\n' ] || fail "a headless run changed the user's progress"
[ "$(od -An -c "$prefix/$datadir/data/al0.dat" | tr -d ' ')" = '1\r\n' ] || fail "the shipped file changed"
# Even run by root, who could write the prefix, an installed copy keeps its
# progress in the user's folder.
if [ "$(id -u)" -eq 0 ]; then
    chmod -R u+w "$prefix"
    rm -f "$progress"
    as_player=()
    play --windowed --ticks 3 >"$work/log" 2>&1 || { cat "$work/log"; fail "the installed game did not run as root"; }
    [ -f "$progress" ] || fail "run as root, the installed copy did not use the user's folder"
    [ "$(od -An -c "$prefix/$datadir/data/al0.dat" | tr -d ' ')" = '1\r\n' ] || fail "the shipped file changed"
fi
echo "installed, ran from elsewhere, progress in the user's folder"
