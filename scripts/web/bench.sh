#!/usr/bin/env bash
# The web edition's figures beside the native build's, in one run:
#   - what a player's browser transfers: each file of build-web/web/ as it
#     is and compressed (gzip -9, as a web server sends it);
#   - how long after the navigation the title's first frame shows in the
#     page players get, served from this machine (the median of RUNS fresh
#     visits, default 5);
#   - `vysadek --bench` natively, then in the test page (build-web/web-test/,
#     which passes the option from its address, with the replays under
#     tests/replays/ fetched into its file system; served cross-origin
#     isolated, which gives the page the browser's fine clock), with the
#     ratio (page / native) of each line.
# Expects scripts/web/build.sh to have run; needs what scripts/web/test.sh
# needs (scripts/web/install.sh --test).
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
site=build-web/web
[ -f "$site/vysadek.wasm" ] && [ -f build-web/web-test/page.js ] ||
  { echo "build-web/web/ or build-web/web-test/ is missing: run scripts/web/build.sh" >&2; exit 1; }
cache=${VYSADEK_DEPS_CACHE:-$HOME/.cache/vysadek-deps}
export VYSADEK_NODE_MODULES=$cache/web-node/node_modules
[ -d "$VYSADEK_NODE_MODULES/playwright-core" ] || { echo "run scripts/web/test.sh once first (it installs playwright-core)" >&2; exit 1; }

echo "Transfer:"
total=0 total_gz=0
for f in index.html page.js page.css vysadek.js vysadek.wasm vysadek.data; do
  size=$(stat -c %s "$site/$f")
  gz=$(gzip -9c "$site/$f" | wc -c)
  total=$((total + size)) total_gz=$((total_gz + gz))
  printf '  %-14s %10d bytes %10d compressed\n' "$f" "$size" "$gz"
done
printf '  %-14s %10d bytes %10d compressed (%.2f MB)\n' "in all" "$total" "$total_gz" \
  "$(echo "$total_gz / 1000000" | bc -l)"

. scripts/web/local-server.sh
local_server "$site" /dev/null
hosted_url=$url
# The test page with the replays beside it, where its --bench finds them
# (tests/replays/ below the working folder, which is / in the page).
bench_site=build-web/bench-site
rm -rf "$bench_site"
mkdir -p "$bench_site/tests/replays"
for f in build-web/web-test/*; do ln -s "$PWD/$f" "$bench_site/"; done
cp tests/replays/*.txt "$bench_site/tests/replays/"
local_server "$bench_site" /dev/null isolated

native=$(build/game/vysadek --bench 2>&1)
web=$(node scripts/web/bench.js "$hosted_url" "$url" "$runs" $(cd "$bench_site" && ls tests/replays/*.txt))
grep -v '^bench: ' <<<"$web"
printf '%-34s %12s %12s %7s\n' "" "Linux" "page" "ratio"
# A tick line: mean, 99th percentile, longest; an entering line: the
# loader, the loading card's longest tick, the first tick; the longest
# tick over every replay.
paste -d '\t' <(printf '%s\n' "$native") <(sed -n 's/^bench: //p' <<<"$web") | awk -F '\t' '
  function row(label, x, y) {
    printf "%-34s %9s ms %9s ms %7s\n", label, x, (y == "" ? "-" : y), (x + 0 > 0 && y != "") ? sprintf("%.2f", y / x) : "-"
  }
  {
    name = substr($1, 1, 34); sub(/ +$/, "", name)
    n = substr($1, 35); w = substr($2, 35)
    na = split(n, a, " "); nb = split(w, b, " ")
    for (i = 1; i <= na; i++) sub(/,$/, "", a[i])
    for (i = 1; i <= nb; i++) sub(/,$/, "", b[i])
    if (a[3] == "per") {
      row(name, a[1], b[1]); row("  99th percentile", a[6], b[6]); row("  longest", a[8], b[8])
    } else if (a[3] == "loading") {
      row(name, a[1], b[1]); row("  the loading card, longest tick", a[7], b[7]); row("  its first tick", a[11], b[11])
    } else {
      row(name, a[1], nb ? b[1] : "")
    }
  }'
