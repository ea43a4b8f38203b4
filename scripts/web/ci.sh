#!/usr/bin/env bash
# The web stage: installs what it needs when missing (Emscripten, Chromium,
# node), builds the page, runs the browser tests and says how long each part
# took.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web/install.sh --test
start=$(date +%s)
scripts/web/build.sh
built=$(date +%s)
scripts/web/test.sh
done=$(date +%s)
echo "Web stage: build $((built - start)) s, tests $((done - built)) s"
