#!/usr/bin/env bash
# Builds the web edition (scripts/web/build.sh) and serves build-web/web/ on
# this machine only: http://127.0.0.1:PORT/ (PORT: VYSADEK_WEB_PORT, else
# 8080). Ctrl+C stops the server.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web/install.sh
scripts/web/build.sh
port=${VYSADEK_WEB_PORT:-8080}
echo "The game: http://127.0.0.1:$port/"
cd build-web/web
exec python3 -m http.server --bind 127.0.0.1 "$port"
