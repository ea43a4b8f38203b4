#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a given time.
#
#   scripts/fuzz.sh SECONDS [READER...]     (default: every reader)
#
# Readers: picture_list wave_list terrain_bitmap progress_file input_script
# trace_vars mp3_header settings_file text_catalogue script_progress
# language_pictures trace_text sound_decode. The seed corpus is made from the built
# game data (GAME_DIR, default build/game: run ./test or a build first). Corpora grow in
# build-fuzz/corpus/READER; a crashing input lands in build-fuzz/crashes/READER
# and belongs, once mended, in fuzz/regressions/READER (the tests replay it).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [READER...]}
shift
readers=("$@")
[ ${#readers[@]} -gt 0 ] || readers=(picture_list wave_list terrain_bitmap progress_file input_script
                                     trace_vars mp3_header settings_file text_catalogue script_progress
                                     language_pictures trace_text sound_decode)
build=${FUZZ_BUILD_DIR:-build-fuzz}
game=${GAME_DIR:-build/game}
[ -d "$game/data" ] || { echo "fuzz.sh: no game data in $game (build first)" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DVYSADEK_FUZZ=ON -DVYSADEK_TESTS=OFF >/dev/null
fi
targets=()
for r in "${readers[@]}"; do targets+=("fuzz_$r"); done
nice -n 10 cmake --build "$build" -j2 --target "${targets[@]}"

# Seeds: whole small files, and the heads of the large ones.
seed() {  # reader, then files
  local dir="$build/corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$dir/seed-$(basename "$f")"; done
  return 0
}
head_seed() {  # reader, bytes, file
  mkdir -p "$build/corpus/$1"
  head -c "$2" "$3" >"$build/corpus/$1/seed-head$2-$(basename "$3")"
}
for r in "${readers[@]}"; do
  case $r in
    picture_list) seed "$r" "$game/data/zbrane.dat" "$game/data/al4.dat" ;;
    wave_list) seed "$r" "$game/data/dil2_zv.dxg" ;;
    terrain_bitmap)
      seed "$r" "$game/levely/poz1.bmp"
      head_seed "$r" 4096 "$game/levely/poz1.bmp"
      # A whole 1024 x 768 map in a few bytes: 8-bit, run-length packed.
      printf 'BM\x42\0\0\0\0\0\0\0\x3e\0\0\0(\0\0\0\0\x04\0\0\0\x03\0\0\x01\0\x08\0\x01\0\0\0\0\0\0\0\x13\x0b\0\0\x13\x0b\0\0\x02\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\0\xff\x01\0\x01' \
        >"$build/corpus/$r/seed-rle8" ;;
    progress_file) seed "$r" "$game/data/al0.dat" ;;
    input_script) seed "$r" tests/replays/*.txt ;;
    trace_vars)
      mkdir -p "$build/corpus/$r"
      for v in soldier_x fall_speed 'creatures[2].x' 'shots[0].active' 'snowflakes[9].speed'; do
        printf '%s' "$v" >"$build/corpus/$r/seed-$(printf '%s' "$v" | tr -c 'a-z0-9' _)"
      done ;;
    mp3_header) head_seed "$r" 65536 "$game/data/intro.mp3" ;;
    sound_decode)
      # Every sound of the built lists, each an item's bytes.
      mkdir -p "$build/corpus/$r"
      python3 scripts/wave_items.py "$build/corpus/$r" "$game"/data/*_zv.dxg ;;
    settings_file)
      mkdir -p "$build/corpus/$r"
      printf 'music = 40\neffects = 100\nfullscreen = no\nlanguage = en\nkey_left = a\nkey_jump = lshift\nkey_pause = p\nkey_weapon1 = kp1\n' \
        >"$build/corpus/$r/seed-settings.ini" ;;
    text_catalogue) seed "$r" "$game/data/texty.dat" ;;
    script_progress)
      seed "$r" tests/replays/english.txt
      mkdir -p "$build/corpus/$r"
      printf '# a recording\n#! progress: 4\\r\\n\n2 key esc down\n' >"$build/corpus/$r/seed-progress" ;;
    # The Czech list and a language's over it, of the smallest pictures.
    language_pictures) python3 fuzz/seed_pictures.py "$game" "$build/corpus/$r" ;;
    trace_text)
      mkdir -p "$build/corpus/$r"
      printf 'P=pauza   ESC=n\xc3\xa1vrat \xe2\x86\x91 "q" \\ \x1b[31m \xff\xc0\xaf' >"$build/corpus/$r/seed-text" ;;
  esac
done

status=0
for r in "${readers[@]}"; do
  mkdir -p "$build/crashes/$r"
  echo "== $r: $seconds s"
  extra=()
  [ -d "fuzz/regressions/$r" ] && extra+=("fuzz/regressions/$r")
  if ! nice -n 10 "$build/fuzz/fuzz_$r" -max_total_time="$seconds" -rss_limit_mb=2048 \
       -timeout=10 -print_final_stats=1 -artifact_prefix="$build/crashes/$r/" \
       "$build/corpus/$r" "${extra[@]}" 2>"$build/fuzz-$r.log"; then
    echo "   FOUND A FAULT: see $build/fuzz-$r.log and $build/crashes/$r/"
    status=1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$build/fuzz-$r.log" |
    sed 's/^/   /' || true
  grep -E 'cov: ' "$build/fuzz-$r.log" | tail -1 | sed 's/^/   /' || true
done
exit $status
