#!/usr/bin/env bash
# Makes the Debian package and the tarball from a finished build, unpacks
# both and plays the game from each, as a player would after installing them.
# The package must hold the games layout, our own files only (the fonts are
# links into the font packages it depends on), a manual page that lists every
# option --help lists, a window class the desktop file names, and nothing
# lintian warns about.
#   check_deb.sh BUILD_DIR VERSION APP_ID CPACK
set -euo pipefail
build=$1 version=$2 app=$3 cpack=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v dpkg-deb >/dev/null; then
    echo "skipped: not a Debian system (no dpkg-deb)"
    exit 77
fi
for tool in lintian dpkg-shlibdeps readelf; do
    command -v $tool >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

work=$(mktemp -d)
game_pid="" x_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; fi
    if [ -n "$x_pid" ]; then kill "$x_pid" 2>/dev/null; wait "$x_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/elsewhere"
# The game run from an unpacked tree, from an unrelated folder, with a
# player's bare environment.
play() {  # PROGRAM ARGS...
    (cd "$work/elsewhere" &&
     exec env -i HOME="$work/home" XDG_DATA_HOME="$work/home/xdg" PATH=/usr/bin:/bin \
         SDL_AUDIODRIVER=dummy "$@")
}

# ---- the package
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "cpack -G DEB"; }
debs=("$work"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) kB"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vysadek ] || fail "the package is called '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "the package's version is '$(field Version)', not $version"
[ "$(field Section)" = games ] || fail "the package's section is '$(field Section)'"
depends=$(field Depends)
for p in fonts-dejavu-core fonts-roboto-unhinted libc6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 \
         libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libzstd1 libwebp7; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "the package does not depend on $p: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/games/vysadek usr/share/games/vysadek/data/zelvan.dat usr/share/games/vysadek/data/al0.dat \
         usr/share/games/vysadek/levely/poz1.bmp usr/share/applications/$app.desktop \
         usr/share/metainfo/$app.metainfo.xml usr/share/icons/hicolor/48x48/apps/$app.png \
         usr/share/man/man6/vysadek.6.gz usr/share/doc/vysadek/copyright usr/share/doc/vysadek/changelog.gz; do
    [ -f "$root/$f" ] || fail "not in the package: /$f"
done
[ ! -e "$root/usr/bin" ] || fail "the package has /usr/bin: a game's program belongs in /usr/games"
readelf -S "$root/usr/games/vysadek" | grep -q '\.symtab' && fail "the program is not stripped"
head -1 "$root/usr/share/doc/vysadek/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's machine-readable format"
zcat "$root/usr/share/doc/vysadek/changelog.gz" | head -1 | grep -q "^vysadek ($version) " ||
    fail "the changelog's last entry is not $version"

# The fonts: no copies, only links, each to a font of a package the package
# depends on.
copies=$(find "$root" -type f \( -name '*.ttf' -o -name '*.otf' \) -printf '/%P\n')
[ -z "$copies" ] || fail "the package carries fonts of its own: $copies"
links=0
while IFS= read -r link; do
    target=$(readlink "$link")
    in_system=$(realpath -m "/$(dirname "${link#"$root"/}")/$target")
    [ -f "$in_system" ] || fail "${link#"$root"} points to $in_system, which is not there"
    owner=$(dpkg-query -S "$in_system" 2>/dev/null | cut -d: -f1) || owner=""
    [ -n "$owner" ] || fail "$in_system belongs to no package"
    grep -Eq "(^|, )$owner( |,|$)" <<<"$depends" ||
        fail "${link#"$root"} points into $owner, which the package does not depend on"
    links=$((links + 1))
done < <(find "$root" -type l -name '*.ttf')
[ $links -eq 2 ] || fail "the package links $links fonts, not the game's two"

# The manual page: section 6, and every option the program's --help names.
man_text=$(zcat "$root/usr/share/man/man6/vysadek.6.gz" | sed 's/\\-/-/g')
grep -q '^\.TH VYSADEK "6"' <<<"$man_text" || fail "the manual page is not vysadek(6)"
# A letter help2man could not pass through comes out as question marks.
grep -q '??' <<<"$man_text" && fail "the manual page has letters lost as '??': $(grep -m1 '??' <<<"$man_text")"
grep -q 'V\\\[u00FD\]sadek' <<<"$man_text" || fail "the manual page does not name the game Výsadek"
grep -q 'settings\.ini' <<<"$man_text" || fail "the manual page says nothing of settings.ini"
options=$("$root/usr/games/vysadek" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "--help names no option"
for o in $options; do
    grep -qF -- "$o" <<<"$man_text" || fail "the manual page lacks $o, which --help names"
done

# Played from the unpacked package: the data found from the program's own
# folder, the fonts through the links (the font packages' folder stands in
# for the installed dependencies). Level 1 draws the status line's text.
[ ! -e "$root/usr/share/fonts" ] || fail "the package has /usr/share/fonts"
ln -s /usr/share/fonts "$root/usr/share/fonts"
[ "$(play "$root/usr/games/vysadek" --version)" = "vysadek $version" ] || fail "--version of the package"
play "$root/usr/games/vysadek" --headless --level 1 --ticks 50 >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "the game did not run from the unpacked package"; }

# The window's class is the desktop file's StartupWMClass, so a dock ties the
# window to its launcher: read off an X server of our own, when there is one.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$app.desktop")
[ -n "$wm_class" ] || fail "the desktop file names no StartupWMClass"
if command -v Xvfb >/dev/null && command -v xwininfo >/dev/null; then
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xlog" 2>&1 </dev/null &
    x_pid=$!
    # Xvfb writes the display's number once it takes connections.
    while [ ! -s "$work/display" ]; do
        kill -0 "$x_pid" 2>/dev/null || { cat "$work/xlog"; fail "Xvfb did not start"; }
        sleep 0.1
    done
    export DISPLAY=":$(head -1 "$work/display")"
    # Started here rather than through play(), so that $! is the game itself.
    (cd "$work/elsewhere" &&
     exec env -i HOME="$work/home" XDG_DATA_HOME="$work/home/xdg" PATH=/usr/bin:/bin \
         SDL_AUDIODRIVER=dummy DISPLAY="$DISPLAY" "$root/usr/games/vysadek" --windowed --ticks 1000000) \
        >"$work/log" 2>&1 </dev/null &
    game_pid=$!
    line="" tries=0
    while [ -z "$line" ] && [ $tries -lt 600 ]; do
        kill -0 "$game_pid" 2>/dev/null || { cat "$work/log"; fail "the windowed game ended before its window showed"; }
        line=$(xwininfo -root -tree 2>/dev/null | grep -F '"Výsadek": (' || true)
        [ -n "$line" ] || sleep 0.1
        tries=$((tries + 1))
    done
    [ -n "$line" ] || fail "no window of the game on $DISPLAY"
    [[ $line == *"(\"$wm_class\" \"$wm_class\")"* ]] ||
        fail "the window's class is not the desktop file's StartupWMClass=$wm_class: $line"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
    unset DISPLAY
else
    echo "note: Xvfb or xwininfo not installed, the window's class not checked"
fi

# lintian: nothing it calls an error or a warning.
lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian" || true
if grep -q '^[EW]: ' "$work/lintian"; then
    fail "lintian finds fault with the package"
fi

# ---- the tarball: the same tree below the prefix, fonts copied in; the game
# runs where it is unpacked.
"$cpack" -G TGZ --config "$build/CPackConfig.cmake" -B "$work/tgz" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "cpack -G TGZ"; }
mkdir "$work/unpacked"
tar -xzf "$work"/tgz/*.tar.gz -C "$work/unpacked"
top=("$work"/unpacked/*)
[ ${#top[@]} -eq 1 ] || fail "the tarball has more than one top folder"
for f in games/vysadek share/games/vysadek/data/fonts/Roboto-Black.ttf \
         share/games/vysadek/data/fonts/DejaVuSans.ttf share/doc/vysadek/COPYING; do
    [ -f "${top[0]}/$f" ] && [ ! -L "${top[0]}/$f" ] || fail "not in the tarball: $f"
done
play "${top[0]}/games/vysadek" --headless --level 1 --ticks 50 >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "the game did not run from the unpacked tarball"; }
echo "package and tarball made, unpacked and played; lintian clean"
