#!/usr/bin/env bash
# Tests the web edition in a real browser (Chromium, headless), beside the
# native build:
#   1. every replay under tests/replays (the whole game, title to rescue,
#      among them) played in the page, headless, with every variable and
#      every picture, text, wave and music operation traced: the traces
#      must be the native game's byte for byte, and the frames of each
#      replay's first, middle and last tick the native frames, pixel for
#      pixel;
#   2. the title picture the page's game saves, and the page's canvas
#      showing the title, are the native one's, pixel for pixel;
#   3. the progress a run reaches is kept in the browser's IndexedDB and
#      read again after a reload; a damaged file opens mission 1 only;
#   4. in the page's window, ESC leaves the title picture (and, the page's
#      first gesture, starts the sound), the game's pointer is where the
#      mouse is in the menu, a click picks mission 1 and level 1 is played
#      (the page is saved as build-web/test/window.png); a click in play
#      locks the pointer and the mouse's steps aim; ESC gives the pointer
#      back without opening the quit prompt; after 3 s without frames (a
#      tab in the background) the game goes on from the present; ESC and A
#      lead back to the menu, where ESC ends the game and the page says so;
#   5. a game pad offered through the Gamepad API works the title and the
#      menu; on a phone on its side, touch alone plays the title, the menu
#      and level 1, whose replay (tests/replays/level1.txt) played with
#      fingers on the controls is the native run tick for tick
#      (scripts/web/touch-level.js, the test page's loop held and stepped);
#   6. a browser without WebAssembly, or without WebGL, gets a message
#      naming what is missing, and the game is not started;
#   7. the page players get (build-web/web/, served as it is, on an origin
#      of its own) obeys no link: with a progress of 4 and a settings file
#      kept, visits by addresses that would once have passed options to the
#      game or fetched files into it (from its own site or from another
#      local one that lets any page read its files) play and save as ever,
#      the progress and the settings survive, and no request leaves the
#      page's own files;
#   8. no page breaks its Content-Security-Policy, and the hosted page's
#      policy refuses another site's file, its script and a script as text;
#   9. the page players get as an installed app and on a phone
#      (scripts/web/app.js): the service worker serves a second visit from
#      its cache and the game offline, and a new version when the files
#      change; the manifest and its icons; no word about the save on a
#      first visit; the help line whole and the request to turn a phone
#      held upright; the sound at the first tap; the full-screen button.
#      Its pictures of the page (a phone lying and upright, a desktop) go
#      to build-web/test/shots/ (or $VYSADEK_WEB_SHOTS).
# 1 to 6 use the test page (build-web/web-test/: the same page, taking the
# runner's options and the replays' input scripts from its address).
# Expects scripts/web/build.sh to have run (build/ and build-web/).
# playwright-core (from npm) goes into the cache folder, not the clone.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
native=$root/build/game/vysadek
hosted=$root/build-web/web
testpage=$root/build-web/web-test
[ -x "$native" ] || cmake --build build -j "${VYSADEK_JOBS:-2}" --target vysadek >/dev/null
[ -f "$hosted/vysadek.wasm" ] && [ -f "$testpage/page.js" ] ||
  { echo "build-web/web/ or build-web/web-test/ is missing: run scripts/web/build.sh" >&2; exit 1; }
command -v node >/dev/null || { echo "node is missing (scripts/web/install.sh --test)" >&2; exit 1; }
chromium=${VYSADEK_CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || { echo "Chromium is missing (scripts/web/install.sh --test)" >&2; exit 1; }
export VYSADEK_CHROMIUM=$chromium

cache=${VYSADEK_DEPS_CACHE:-$HOME/.cache/vysadek-deps}
node_dir=$cache/web-node
if [ ! -d "$node_dir/node_modules/playwright-core" ]; then
  echo "Installing playwright-core into $node_dir (once)"
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --no-audit --no-fund --silent playwright-core@1 >/dev/null)
fi
export VYSADEK_NODE_MODULES=$node_dir/node_modules

work=$root/build-web/test
rm -rf "$work"
mkdir -p "$work/site/replays" "$work/native" "$work/web" "$work/hosted/save" "$work/other/save"
# The test page, and the replays beside it for the page to fetch.
for f in "$testpage"/*; do ln -s "$f" "$work/site/"; done
# The page players get, as it is hosted; besides, files that a link could
# once have put into its game: a progress of 1 beside the page (at
# ../save/al0.dat from it), and the same, with a file "x", on another site
# that lets any page read them.
for f in "$hosted"/*; do ln -s "$f" "$work/hosted/"; done
for d in hosted other; do printf '1\r\n' >"$work/$d/save/al0.dat"; done
printf 'music = 0\n' >"$work/other/x"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The native game's runs, for the page's to match: every replay, with
# every variable and event traced and the frames of its first, middle and
# last tick.
replays='[]'
names=()
for replay in tests/replays/*.txt; do
  name=$(basename "$replay" .txt)
  names+=("$name")
  cp "$replay" "$work/site/replays/"
  run=$(sed -n 's/^#! run: //p' "$replay" | head -1)
  # An input script without a run line (it leads somewhere, with nothing to
  # check) is played on for a while past its last event.
  [ -n "$run" ] || run="--ticks 400"
  ticks=$(sed -n 's/.*--ticks \([0-9]*\).*/\1/p' <<<"$run")
  ticks=${ticks:-1}
  shots=(1 $(( (ticks + 1) / 2 )) "$ticks")
  mkdir -p "$work/native/$name" "$work/web/$name"
  nargs=()
  for t in "${shots[@]}"; do nargs+=(--screenshot "$t:$work/native/$name/$t.png"); done
  "$native" --headless $run --input "$replay" --trace "$work/native/$name/trace.jsonl" \
    --trace-vars all --trace-events "${nargs[@]}" >"$work/native/$name/log" 2>&1
  replays=$(python3 -c 'import json,sys; r=json.loads(sys.argv[1]); r.append([sys.argv[2], sys.argv[3].split(), [int(t) for t in sys.argv[4:]]]); print(json.dumps(r))' \
    "$replays" "$name" "$run" "${shots[@]}")
done
export VYSADEK_WEB_REPLAYS=$replays
# The native runs, for level 1 played by touch in the page (touch-level.js).
export VYSADEK_WEB_NATIVE=$work/native
# The title picture, a few ticks in.
export VYSADEK_WEB_TITLE_TICK=5
"$native" --headless --ticks 5 --screenshot "5:$work/native/title.png"

# The servers, on free ports of this machine only, each an origin of its
# own: the test page, the hosted page, and another site.
. scripts/web/local-server.sh
local_server "$work/site" "$work/server.log"
test_url=$url
local_server "$work/hosted" "$work/hosted.log"
export VYSADEK_WEB_HOSTED=$url
local_server "$work/other" "$work/other.log" cors
export VYSADEK_WEB_OTHER=$url
asked_before=$(grep -c '"GET ' "$work/other.log" || true)

echo "In Chromium:"
set +e
node scripts/web/browser.js "$test_url" "$work/web"
rc=$?
set -e
[ $rc -eq 0 ] || fail "the browser's checks (the page's console: build-web/test/web/console.log)"
# The other site's own count: nothing was asked of it.
asked=$(( $(grep -c '"GET ' "$work/other.log" || true) - asked_before ))
if [ "$asked" -eq 0 ]; then
  echo "  ok: the other site was asked for nothing"
else
  fail "the other site was asked $asked time(s): $(grep '"GET ' "$work/other.log" | tail -n "$asked" | tr '\n' ' ')"
fi

for name in "${names[@]}"; do
  if [ ! -f "$work/web/$name/trace.jsonl" ]; then
    fail "replay $name: no trace from the page"
    continue
  elif cmp -s "$work/native/$name/trace.jsonl" "$work/web/$name/trace.jsonl"; then
    echo "  ok: replay $name: the page's trace is the native one, byte for byte ($(wc -l <"$work/web/$name/trace.jsonl") ticks)"
  else
    fail "replay $name: the traces differ: $(python3 scripts/windows/pictures.py trace-diff "$work/native/$name/trace.jsonl" "$work/web/$name/trace.jsonl")"
  fi
  for shot in "$work/native/$name"/*.png; do
    t=$(basename "$shot" .png)
    if ! why=$(python3 scripts/windows/pictures.py same-pixels "$shot" "$work/web/$name/$t.png" 2>&1); then
      fail "replay $name: the frame of tick $t differs: $why"
    fi
  done
done
if [ -f "$work/web/title.png" ]; then
  if why=$(python3 scripts/windows/pictures.py same-pixels "$work/native/title.png" "$work/web/title.png"); then
    echo "  ok: the title picture is the native one, pixel for pixel"
  else
    fail "the title picture differs: $why"
  fi
fi
# The title as the page's canvas shows it, 1024 x 768 in the test's page
# and so drawn unscaled.
if [ -f "$work/web/title-window.png" ]; then
  if why=$(python3 scripts/windows/pictures.py same-pixels "$work/native/title.png" "$work/web/title-window.png"); then
    echo "  ok: the page's canvas shows the native title picture, pixel for pixel"
  else
    fail "the page's canvas shows another title picture: $why"
  fi
else
  fail "no picture of the page's canvas"
fi
[ -f "$work/web/window.png" ] && cp "$work/web/window.png" "$root/build-web/test/window.png"

# The page players get as an app, on an origin of its own, from a folder
# of its own (the check of a new version changes files in it).
mkdir -p "$work/app"
for f in "$hosted"/*; do ln -s "$f" "$work/app/"; done
local_server "$work/app" "$work/app.log"
app_start=$(date +%s)
if node scripts/web/app.js "$url" "$work/app" "$work/app.log" "$work/web" "${VYSADEK_WEB_SHOTS:-$work/shots}" \
     "$VYSADEK_WEB_HOSTED"; then
  echo "  (the app's checks took $(( $(date +%s) - app_start )) s)"
else
  fail "the page as an app and on a phone (scripts/web/app.js)"
fi

if [ $failures -gt 0 ]; then
  echo "$failures web check(s) failed"
  exit 1
fi
echo "All web checks passed"
