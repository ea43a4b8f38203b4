#!/usr/bin/env bash
# `vysadek --bench` of the native build and of the Windows build under Wine,
# one right after the other on the same machine, side by side with the ratio
# (Windows / native) of each line. Expects build/ and build-windows/ (see
# scripts/windows/build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
wine=${WINE:-$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)}
cache=${VYSADEK_DEPS_CACHE:-$HOME/.cache/vysadek-deps}
export WINEPREFIX=${WINEPREFIX:-$cache/wine} WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
native=$(build/game/vysadek --bench 2>&1)
windows=$("$wine" build-windows/game/vysadek.exe --bench 2>&1 | tr -d '\r')
printf '%-34s %12s %12s %7s\n' "" "Linux" "Wine" "ratio"
paste -d '\t' <(printf '%s\n' "$native") <(printf '%s\n' "$windows") | awk -F '\t' '
  {
    name = substr($1, 1, 34); sub(/ +$/, "", name)
    n = substr($1, 35); w = substr($2, 35)
    split(n, a, " "); split(w, b, " "); sub(/,$/, "", a[2]); sub(/,$/, "", b[2])
    ratio = (a[1] + 0 > 0) ? sprintf("%.2f", b[1] / a[1]) : "-"
    printf "%-34s %9s %-2s %9s %-2s %7s\n", name, a[1], a[2], b[1], b[2], ratio
  }'
