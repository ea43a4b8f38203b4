#!/usr/bin/env bash
# Tests the Windows edition under Wine, beside the native build:
#   1. the unit tests of the game's code, built for Windows (those that
#      start the program or need symbolic links are left to Linux);
#   2. every replay under tests/replays/ played by vysadek.exe and by the
#      native game, each tick traced with every variable and every picture,
#      text, wave and music operation: the traces must be the same byte for
#      byte, and the frames at the first, the middle and the last tick the
#      same pixel for pixel;
#   3. the game in a folder with a non-ASCII name, keeping its progress in
#      another such folder (given by --progress, and %APPDATA% when the game
#      folder cannot be written), drawing its English pictures there with
#      --lang en, and reading its settings from folders with such names
#      (given by --settings, and in %APPDATA%);
#   4. --help and --version reach the terminal (a window program has none of
#      its own);
#   5. a window run under Xvfb from the title picture into play, the screen
#      saved as build-windows/test/window.png.
# Expects scripts/windows/build.sh to have run (build/ and build-windows/).
# Wine's own folder (WINEPREFIX) defaults to one in the cache folder.
#   scripts/windows/test.sh [unit] [replays] [folders] [terminal] [window]
# runs only the parts named (default: all).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
native=$root/build/game/vysadek
# VYSADEK_WINDOWS_GAME: another Windows game folder to test (an older build's).
windows=${VYSADEK_WINDOWS_GAME:-$root/build-windows/game}
exe=$windows/vysadek.exe
[ -x "$native" ] || cmake --build build -j "${VYSADEK_JOBS:-2}" --target vysadek >/dev/null
[ -f "$exe" ] || { echo "build-windows/game/vysadek.exe is missing: run scripts/windows/build.sh" >&2; exit 1; }

wine=${WINE:-$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)}
[ -x "$wine" ] || { echo "Wine is missing (Debian: wine64)" >&2; exit 1; }
wineserver=${WINESERVER:-$(command -v wineserver || echo "$(dirname "$(readlink -f "$wine")")/wineserver")}
cache=${VYSADEK_DEPS_CACHE:-$HOME/.cache/vysadek-deps}
export WINEPREFIX=${WINEPREFIX:-$cache/wine} WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: the game needs neither, and Wine would ask for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Setting up Wine in $WINEPREFIX (once)"
  "$wine" wineboot -i >/dev/null 2>&1
fi
export SDL_AUDIODRIVER=dummy

work=$root/build-windows/test
rm -rf "$work"
mkdir -p "$work"
# Windows names a Linux path Z:/...
win() { printf 'Z:%s' "$1"; }
py() { python3 "$root/scripts/windows/pictures.py" "$@"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
parts=" ${*:-unit replays folders terminal window} "
want() { [[ $parts == *" $1 "* ]]; }

# ---- 1. the unit tests, built for Windows (GoogleTest from Debian's source)
if want unit; then
  echo "Unit tests (vysadek_tests.exe, vysadek_window_tests.exe):"
  gtest=$(scripts/deps/debian-sources.sh "$cache/debian-sources" googletest)
  deps=$(sed -n 's/^VYSADEK_WINDOWS_DEPS:[A-Z]*=//p' build-windows/CMakeCache.txt)
  cmake build-windows -DVYSADEK_TESTS=ON -DVYSADEK_GTEST_SOURCE="$gtest" >/dev/null
  cmake --build build-windows -j "${VYSADEK_JOBS:-2}" --target vysadek_tests vysadek_window_tests >/dev/null
  # The test games' folders that Windows could not remove while the game held
  # their fonts open.
  leftovers() { rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/vysadek-test-*; }
  leftovers
  for t in vysadek_tests vysadek_window_tests; do
    set +e
    WINEPATH="$(win "$deps/bin")" SDL_VIDEODRIVER=dummy \
      "$wine" "build-windows/tests/$t.exe" --gtest_brief=1 >"$work/$t.log" 2>&1
    rc=$?
    set -e
    summary=$(grep -E '^\[  (PASSED|FAILED) ' "$work/$t.log" | tr '\n' ' ')
    echo "  $t: ${summary:-no summary} (exit status $rc)"
    [ $rc -eq 0 ] || fail "$t: $(grep -E '^\[  FAILED  \]' "$work/$t.log" | head -5 | tr '\n' ' ')"
  done
  leftovers
fi

# ---- 2. the replays
if want replays; then
  echo "Replays (every variable and event of every tick, frames at three ticks):"
  for replay in tests/replays/*.txt; do
    run=$(sed -n 's/^#! run: //p' "$replay" | head -1)
    # An input script without a run line (it leads somewhere, with nothing to
    # check) is played on for a while past its last event.
    [ -n "$run" ] || run="--ticks 400"
    name=$(basename "$replay" .txt)
    ticks=$(sed -n 's/.*--ticks \([0-9]*\).*/\1/p' <<<"$run")
    ticks=${ticks:-1}
    shots=(1 $(( (ticks + 1) / 2 )) "$ticks")
    mkdir -p "$work/native/$name" "$work/windows/$name"
    nargs=() wargs=()
    for t in "${shots[@]}"; do
      nargs+=(--screenshot "$t:$work/native/$name/$t.png")
      wargs+=(--screenshot "$t:$(win "$work/windows/$name/$t.png")")
    done
    start=$(date +%s)
    set +e
    "$native" --headless $run --input "$root/$replay" --trace "$work/native/$name/trace.jsonl" \
      --trace-vars all --trace-events "${nargs[@]}" >"$work/native/$name/log" 2>&1
    nrc=$?
    "$wine" "$exe" --headless $run --input "$(win "$root/$replay")" \
      --trace "$(win "$work/windows/$name/trace.jsonl")" --trace-vars all --trace-events "${wargs[@]}" \
      >"$work/windows/$name/log" 2>&1
    wrc=$?
    set -e
    result="same"
    if [ $nrc -ne 0 ] || [ $wrc -ne 0 ]; then
      result="exit status native $nrc, Windows $wrc"
    elif ! cmp -s "$work/native/$name/trace.jsonl" "$work/windows/$name/trace.jsonl"; then
      result="the traces differ: $(py trace-diff "$work/native/$name/trace.jsonl" "$work/windows/$name/trace.jsonl")"
    else
      for t in "${shots[@]}"; do
        if ! why=$(py same-pixels "$work/native/$name/$t.png" "$work/windows/$name/$t.png"); then
          result="the frame of tick $t differs: $why"
          break
        fi
      done
    fi
    printf '  %-16s %6s ticks, %4ss: %s\n' "$name" "$ticks" "$(( $(date +%s) - start ))" "$result"
    [ "$result" = same ] || fail "replay $name: $result"
  done
fi

# ---- 3. a game folder and a user folder with non-ASCII names
if want folders; then
  echo "A game folder named Hry-Výsadek-ž, the progress in Uživatel-ž:"
  game=$work/Hry-Výsadek-ž
  user=$work/Uživatel-ž
  mkdir -p "$game" "$user" "$work/native/level1"
  cp -r "$windows"/. "$game"/
  printf '1\r\n' >"$user/al0.dat"
  set +e
  # Started as "vysadek.exe" from its own folder, the game finds its data
  # through the program's path.
  "$wine" "$(win "$game/vysadek.exe")" --headless --level 1 --ticks 880 \
    --input "$(win "$root/tests/replays/level1.txt")" --progress "$(win "$user/al0.dat")" \
    --trace "$(win "$game/stopa-ž.jsonl")" --trace-vars all --trace-events >"$work/unicode.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    fail "non-ASCII folders: exit status $rc: $(head -3 "$work/unicode.log")"
  elif [ ! -f "$work/native/level1/trace.jsonl" ] &&
       ! "$native" --headless --level 1 --ticks 880 --input "$root/tests/replays/level1.txt" \
         --trace "$work/native/level1/trace.jsonl" --trace-vars all --trace-events >/dev/null 2>&1; then
    fail "non-ASCII folders: the native game could not play level 1"
  elif ! cmp -s "$game/stopa-ž.jsonl" "$work/native/level1/trace.jsonl"; then
    fail "non-ASCII folders: the trace differs: $(py trace-diff "$work/native/level1/trace.jsonl" "$game/stopa-ž.jsonl")"
  elif [ "$(cat "$user/al0.dat")" != $'2\r' ]; then
    fail "non-ASCII folders: the progress file holds '$(cat "$user/al0.dat")', not 2"
  else
    echo "  played level 1 as on Linux; the progress (2) written to Uživatel-ž/al0.dat"
  fi

  # The English pictures (data/en/) stand in for the Czech ones in a folder
  # of that name too: the title, the menu and the loading screen as the
  # native game draws them in English.
  echo "English in Hry-Výsadek-ž (--lang en): the English pictures"
  mkdir -p "$work/english/native" "$work/english/windows"
  nargs=() wargs=()
  for t in 1 20 100; do
    nargs+=(--screenshot "$t:$work/english/native/$t.png")
    wargs+=(--screenshot "$t:$(win "$work/english/windows/$t.png")")
  done
  set +e
  "$native" --headless --lang en --ticks 100 --input "$root/tests/replays/english.txt" "${nargs[@]}" \
    >"$work/english/native.log" 2>&1
  nrc=$?
  "$wine" "$(win "$game/vysadek.exe")" --headless --lang en --ticks 100 \
    --input "$(win "$root/tests/replays/english.txt")" "${wargs[@]}" >"$work/english/windows.log" 2>&1
  wrc=$?
  set -e
  result=same
  if [ $nrc -ne 0 ] || [ $wrc -ne 0 ]; then
    result="exit status native $nrc, Windows $wrc: $(head -2 "$work/english/windows.log")"
  else
    for t in 1 20 100; do
      if ! why=$(py same-pixels "$work/english/native/$t.png" "$work/english/windows/$t.png"); then
        result="the frame of tick $t differs from the native English one: $why"
        break
      fi
    done
  fi
  if [ "$result" = same ]; then
    echo "  the title, the menu and the loading screen drawn as the native game draws them in English"
  else
    fail "English pictures in Hry-Výsadek-ž: $result"
  fi

  # Settings in folders with such names are read back: the settings screen,
  # opened from the menu (F2), shows the file's levels, window, language and
  # key, in English, the same at its last tick as the native game's from the
  # same file; a window's run (a headless one keeps the Czech of replays).
  settings_text=$'# written on Windows\r\nmusic = 30\r\neffects = 70\r\n'
  settings_text+=$'fullscreen = no\r\nlanguage = en\r\nkey_pause = k\r\n'
  cat >"$work/settings-screen.txt" <<'TXT'
2 key esc down
3 key esc up
30 key f2 down
31 key f2 up
TXT
  # The last tick's line of a trace without its tick.
  screen_of() { tail -1 "$1" 2>/dev/null | sed 's/^{"tick":[0-9]*,//'; }
  mkdir -p "$work/settings/native"
  printf '%s' "$settings_text" >"$work/settings/native/settings.ini"
  SDL_VIDEODRIVER=dummy "$native" --settings "$work/settings/native/settings.ini" \
    --input "$work/settings-screen.txt" --ticks 40 --trace "$work/settings/native.jsonl" \
    --trace-vars in_menu --trace-events >"$work/settings/native.log" 2>&1 || true
  expected=$(screen_of "$work/settings/native.jsonl")
  # What the screen shows when the file was read; said when one is missing.
  settings_shown() {
    local line=$1 missing=""
    for text in '"Settings",80,34' '"30 %",882,83' '"70 %",882,113' '"window",540,146' '"English",540,236' \
                '"K",540,600'; do
      grep -qF "[\"text\",$text]" <<<"$line" || missing+=" ${text%%,*}"
    done
    [ -z "$missing" ] && [ "$line" = "$expected" ] && return 0
    echo "the settings screen differs from the native one${missing:+ (no$missing)}"
    return 1
  }
  if ! settings_shown "$expected" >/dev/null; then
    fail "the native game does not show its settings: $(tail -2 "$work/settings/native.log")"
  fi

  echo "Settings in a folder named Jiří (--settings):"
  mkdir -p "$work/settings/Jiří"
  printf '%s' "$settings_text" >"$work/settings/Jiří/settings.ini"
  SDL_VIDEODRIVER=dummy "$wine" "$exe" --settings "$(win "$work/settings/Jiří/settings.ini")" \
    --input "$(win "$work/settings-screen.txt")" --ticks 40 --trace "$(win "$work/settings/jiri.jsonl")" \
    --trace-vars in_menu --trace-events >"$work/settings/jiri.log" 2>&1 || true
  if why=$(settings_shown "$(screen_of "$work/settings/jiri.jsonl")"); then
    echo "  read back: English, music 30 %, effects 70 %, a window, pause on K"
  else
    fail "settings in Jiří: $why ($(tail -2 "$work/settings/jiri.log" | tr '\n' ' '))"
  fi

  # A game folder the player cannot write (as under C:\Program Files) keeps the
  # progress in %APPDATA%\vysadek\, here a folder named Uživatel-ž. The run is
  # a window's (headless runs keep the progress in memory), with a Wine folder
  # of its own; as root, by a user without rights to the game folder.
  echo "An unwritable game folder, %APPDATA% named Uživatel-ž:"
  ro=$(mktemp -d)
  chmod 755 "$ro"
  cp -r "$windows" "$ro/Hry-Výsadek-ž"
  rm -f "$ro/Hry-Výsadek-ž/data/"al0.dat*.tmp
  mkdir -p "$ro/home/Uživatel-ž"
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$ro/home"
    as_user=(runuser -u nobody --)
  else
    chmod -R a-w "$ro/Hry-Výsadek-ž"
  fi
  user_env=(env HOME="$ro/home" WINEPREFIX="$ro/home/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
            SDL_AUDIODRIVER=dummy)
  {
    "${as_user[@]}" "${user_env[@]}" "$wine" wineboot -i
    "${as_user[@]}" "${user_env[@]}" "$wine" reg add \
      'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
      /v AppData /t REG_EXPAND_SZ /d "$(win "$ro/home/Uživatel-ž")" /f
    "${as_user[@]}" "${user_env[@]}" "$wineserver" -w
    "${as_user[@]}" "${user_env[@]}" xvfb-run -a "$wine" "$(win "$ro/Hry-Výsadek-ž/vysadek.exe")" --windowed \
      --input "$(win "$root/tests/replays/title-to-play.txt")" --ticks 60
    "${as_user[@]}" "${user_env[@]}" "$wineserver" -w
    # Then the settings, in %APPDATA%\vysadek\ (a folder named Uživatel-ž).
    mkdir -p "$ro/home/Uživatel-ž/vysadek"
    printf '%s' "$settings_text" >"$ro/home/Uživatel-ž/vysadek/settings.ini"
    cp "$work/settings-screen.txt" "$ro/home/settings-screen.txt"
    chown -R --reference="$ro/home" "$ro/home/Uživatel-ž/vysadek" "$ro/home/settings-screen.txt"
    "${as_user[@]}" "${user_env[@]}" SDL_VIDEODRIVER=dummy "$wine" "$(win "$ro/Hry-Výsadek-ž/vysadek.exe")" \
      --input "$(win "$ro/home/settings-screen.txt")" --ticks 40 --trace "$(win "$ro/home/settings.jsonl")" \
      --trace-vars in_menu --trace-events
    "${as_user[@]}" "${user_env[@]}" "$wineserver" -w
  } >"$work/appdata.log" 2>&1 || true
  if [ "$(cat "$ro/home/Uživatel-ž/vysadek/al0.dat" 2>/dev/null)" = $'1\r' ] &&
     cmp -s "$ro/Hry-Výsadek-ž/data/al0.dat" "$windows/data/al0.dat"; then
    echo "  the progress went to Uživatel-ž/vysadek/al0.dat, the game folder unchanged"
  else
    fail "unwritable game folder: no Uživatel-ž/vysadek/al0.dat ($(tail -2 "$work/appdata.log" | tr '\n' ' '))"
  fi
  if why=$(settings_shown "$(screen_of "$ro/home/settings.jsonl")"); then
    echo "  the settings read back from Uživatel-ž/vysadek/settings.ini"
  else
    fail "settings in %APPDATA% (Uživatel-ž): $why ($(tail -2 "$work/appdata.log" | tr '\n' ' '))"
  fi
  chmod -R u+w "$ro"
  rm -rf "$ro"
fi

# ---- 4. output for the terminal
if want terminal; then
  echo "--version and --help:"
  version=$("$wine" "$exe" --version 2>&1 | tr -d '\r')
  expected="vysadek $(sed -n 's/^project(vysadek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  [ "$version" = "$expected" ] || fail "--version printed '$version', not '$expected'"
  "$wine" "$exe" --help 2>&1 | grep -q -- "--game-dir DIR" || fail "--help printed no usage"
  echo "  $version; --help prints the usage"
fi

# ---- 5. a window run
if want window; then
  echo "A window under Xvfb, from the title picture into play:"
  if ! command -v xvfb-run >/dev/null || ! command -v xwd >/dev/null; then
    fail "the window run needs xvfb-run and xwd (Debian: xvfb, x11-apps)"
  else
    cat >"$work/window.sh" <<SH
#!/usr/bin/env bash
# Runs in xvfb-run: the game plays the title-to-play script in a window; once
# its trace reaches play the screen is saved, then the game is stopped.
"$wine" "$exe" --windowed --input "$(win "$root/tests/replays/title-to-play.txt")" --ticks 600 \
  --trace "$(win "$work/window.jsonl")" --trace-vars level,in_menu,title_screen,loading_frames \
  >"$work/window.log" 2>&1 &
game=\$!
for _ in \$(seq 600); do
  grep -q '"tick":450,' "$work/window.jsonl" 2>/dev/null && break
  kill -0 \$game 2>/dev/null || break
  sleep 0.2
done
xwd -root -silent >"$work/window.xwd"
wait \$game
SH
    chmod +x "$work/window.sh"
    # Wine keeps a server per prefix for a few seconds after its last program,
    # and with it the desktop of the runs before, which had no display: wait
    # for it to end, so the window run's server starts on Xvfb's display.
    "$wineserver" -w 2>/dev/null || true
    xvfb-run -a -s "-screen 0 1280x1024x24" "$work/window.sh" || true
    last=$(grep '"tick":450,' "$work/window.jsonl" 2>/dev/null || true)
    if [ -z "$last" ]; then
      fail "the window run did not reach tick 450: $(tail -3 "$work/window.log")"
    elif ! grep -q '"level":1,"in_menu":false,"title_screen":false,"loading_frames":0' <<<"$last"; then
      fail "the window run is not in play at tick 450: $last"
    else
      lit=$(py xwd-to-png "$work/window.xwd" "$work/window.png")
      if [ "$lit" -lt 100000 ]; then
        fail "the screen is nearly black ($lit pixels lit): $work/window.png"
      else
        echo "  in play at tick 450; the screen saved as build-windows/test/window.png ($lit pixels lit)"
      fi
    fi
  fi
fi

if [ $failures -ne 0 ]; then
  echo "$failures Windows test(s) failed; what they left is in build-windows/test/"
  exit 1
fi
# The traces run to a gigabyte; the frames and the logs stay for a look.
rm -f "$work"/native/*/trace.jsonl "$work"/windows/*/trace.jsonl "${game:-}/stopa-ž.jsonl" "$work/window.xwd"
echo "All Windows tests passed"
