# Sourced by scripts/web/test.sh and scripts/web/bench.sh:
#
#   local_server FOLDER LOG
#
# serves FOLDER on a free port of this machine only (python3's http.server),
# waits until it answers, sets `url` to its address and stops it when the
# calling script ends.
local_server() {
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server --bind 127.0.0.1 --directory "$1" "$port" >"$2" 2>&1 &
  local_server_pid=$!
  trap 'kill $local_server_pid 2>/dev/null || true' EXIT
  url=http://127.0.0.1:$port
  for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('$url/index.html')" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "the page's server on $url does not answer ($2)" >&2
  return 1
}
