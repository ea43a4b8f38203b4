#!/usr/bin/env bash
# The cost of playing in a window: the share of one core the game takes at
# 50 ticks a second, in the menu and in play, and its peak memory; then the
# same in full screen (scaled to 1280 x 960 on the virtual display). Runs the
# game under its own virtual X display (Xvfb, 1280 x 1024) unless DISPLAY is
# set, with the dummy sound driver unless SDL_AUDIODRIVER is set. Reports
# figures; it passes no judgement. (Xvfb has no window manager, so a full
# screen window keeps its size there and shows only part of the picture; the
# cost is still that of scaling the whole frame.)
#   scripts/window-cpu.sh [GAME_DIR] [-- extra game options]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$here/build/game}
shift || true
[ "${1:-}" = "--" ] && shift
game=$(cd "$game" && pwd)
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "needs Xvfb (Debian: xvfb) or a DISPLAY" >&2; exit 2; }
    for n in $(seq 90 120); do [ -e /tmp/.X11-unix/X$n ] || break; done
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# A game folder of the build's data with its own progress file.
mkdir -p "$work/game/data"
for f in "$game"/data/*; do ln -s "$f" "$work/game/data/"; done
rm -f "$work/game/data/al0.dat"
printf '1\r\n' >"$work/game/data/al0.dat"
ln -s "$game/levely" "$work/game/levely"

# Through the title into mission 1, where the soldier stands still.
cat >"$work/input.txt" <<'EOF'
2 key esc down
3 key esc up
400 move 100 150
402 press left 100 150
403 release left 100 150
EOF

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
measure() {  # LABEL FROM TO (seconds since start)
    sleep "$(awk -v a="$2" -v b="$now" 'BEGIN {print (a > b ? a - b : 0)}')"
    local c0 t0 c1 t1
    c0=$(cpu_ticks) t0=$(date +%s.%N)
    sleep "$(awk -v a="$2" -v b="$3" 'BEGIN {print b - a}')"
    c1=$(cpu_ticks) t1=$(date +%s.%N)
    now=$3
    awk -v l="$1" -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
        'BEGIN {printf "%-28s %5.1f %% of one core\n", l, 100 * c / hz / (t1 - t0)}'
}

run() {  # LABEL GAME-OPTIONS...
    local label=$1
    shift
    "$game/vysadek" --game-dir "$work/game" --input "$work/input.txt" "$@" >"$work/log" 2>&1 &
    game_pid=$!
    now=0
    # The menu from tick 2 to 400 (8 s), then the loading screen (300
    # ticks), then play.
    measure "$label, menu" 2 7.5
    measure "$label, play (level 1)" 16 26
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$game_pid/status")
    printf '%-28s %5.0f MB\n' "$label, peak memory" "$(awk -v k="$hwm" 'BEGIN {print k / 1024}')"
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}
run window --windowed "$@"
run "full screen" "$@"
