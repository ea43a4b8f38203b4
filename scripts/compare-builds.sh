#!/usr/bin/env bash
# Plays every replay under tests/replays/ with two builds of the game and
# compares what they show: the trace of every tick with every picture, text,
# wave and music operation, and screenshots every 250 ticks. Meant for work
# on speed or memory, which must not change a single pixel or tick.
#   scripts/compare-builds.sh OLD_GAME_DIR NEW_GAME_DIR
# Each folder holds a build's vysadek, data/ and levely/ (build/game).
set -euo pipefail
old=$(cd "$1" && pwd) new=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A game folder of the build's own data with a progress file of the replay's.
game_dir() {  # BUILD_DIR TARGET PROGRESS
    mkdir -p "$2/data"
    for f in "$1"/data/*; do ln -s "$f" "$2/data/"; done
    rm -f "$2/data/al0.dat"
    printf '%b' "$3" >"$2/data/al0.dat"
    ln -s "$1/levely" "$2/levely"
}

vars=game_won,health,level,section,soldier_x,soldier_y,world_x,world_y,weapon,ammo_mg,in_menu
status=0
for replay in "$here"/tests/replays/*.txt; do
    name=$(basename "$replay" .txt)
    run=$(sed -n 's/^#! run: //p' "$replay" | head -1)
    [ -n "$run" ] || continue  # an input script, not a replay
    progress=$(sed -n 's/^#! progress: //p' "$replay" | head -1)
    progress=${progress:-1\\r\\n}
    ticks=$(sed -n 's/.*--ticks \([0-9]*\).*/\1/p' <<<"$run")
    ticks=${ticks:-0}
    for side in old new; do
        build=$old
        [ $side = new ] && build=$new
        dir=$work/$side-$name
        game_dir "$build" "$dir" "$progress"
        shots=()
        for ((t = 250; t <= ticks; t += 250)); do shots+=(--screenshot "$t:$dir/shot-$t.png"); done
        (cd "$dir" && "$build/vysadek" --game-dir "$dir" --headless $run --input "$replay" \
            --trace trace.jsonl --trace-vars "$vars" --trace-events "${shots[@]}" >log 2>&1) || true
    done
    same=yes
    cmp -s "$work/old-$name/trace.jsonl" "$work/new-$name/trace.jsonl" || same="no: the traces differ"
    for f in "$work/old-$name"/shot-*.png; do
        [ -e "$f" ] || continue
        cmp -s "$f" "$work/new-$name/$(basename "$f")" || same="no: $(basename "$f") differs"
    done
    count=$(ls "$work/old-$name"/shot-*.png 2>/dev/null | wc -l)
    printf '%-16s %6s ticks, %3d screenshots: %s\n' "$name" "$ticks" "$count" "$same"
    [ "$same" = yes ] || status=1
done
exit $status
