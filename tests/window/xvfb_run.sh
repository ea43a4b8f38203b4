#!/usr/bin/env bash
# A window run under an X server of our own (Xvfb), the sounds decoded into
# SDL's dummy audio driver: it ends with status 0 and prints nothing; in a
# sanitized build that means no leak report either (tests/sanitizer/lsan.supp
# names what system libraries keep, libdbus's session connection among them).
# Exits 77 (skipped) without Xvfb.
#
#   tests/window/xvfb_run.sh GAME GAME_DIR
set -uo pipefail
game=$1 dir=$2
command -v Xvfb >/dev/null || { echo "no Xvfb here: not run"; exit 77; }
work=$(mktemp -d)
x_pid=""
cleanup() {
    [ -n "$x_pid" ] && kill "$x_pid" 2>/dev/null && wait "$x_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xlog" 2>&1 </dev/null &
x_pid=$!
# Xvfb writes the display's number once it takes connections.
while [ ! -s "$work/display" ]; do
    kill -0 "$x_pid" 2>/dev/null || { cat "$work/xlog"; echo "Xvfb did not start"; exit 1; }
    sleep 0.1
done
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    DISPLAY=":$(head -1 "$work/display")" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    timeout 120 "$game" --game-dir "$dir" --windowed --ticks 100 >"$work/log" 2>&1
status=$?
cat "$work/log"
[ "$status" -eq 0 ] || { echo "the window run ended with status $status"; exit 1; }
[ ! -s "$work/log" ] || { echo "the window run printed the lines above"; exit 1; }
