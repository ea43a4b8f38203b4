#!/usr/bin/env bash
# Where the title's first frame's time goes in the page players get, by the
# browser's own timings (scripts/web/first-frame.js), for one site or for
# several side by side (an older build's folder beside build-web/web/, say),
# the visits taking turns:
#   scripts/web/first-frame.sh [RUNS] [FOLDER...]
# RUNS defaults to 9, FOLDER to build-web/web. Needs what scripts/web/test.sh
# needs.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-9}
shift || true
[ $# -gt 0 ] || set -- build-web/web
cache=${VYSADEK_DEPS_CACHE:-$HOME/.cache/vysadek-deps}
export VYSADEK_NODE_MODULES=$cache/web-node/node_modules
[ -d "$VYSADEK_NODE_MODULES/playwright-core" ] || { echo "run scripts/web/test.sh once first (it installs playwright-core)" >&2; exit 1; }
. scripts/web/local-server.sh
urls=()
for folder in "$@"; do
  [ -f "$folder/vysadek.wasm" ] || { echo "$folder has no vysadek.wasm" >&2; exit 1; }
  local_server "$folder" /dev/null
  urls+=("$url")
done
for i in "${!urls[@]}"; do echo "site $((i + 1)): ${@:i+1:1}"; done
node scripts/web/first-frame.js "$runs" "${urls[@]}"
