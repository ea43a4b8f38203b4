# Sourced by scripts/web/test.sh and scripts/web/bench.sh:
#
#   local_server FOLDER LOG [cors|isolated]
#
# serves FOLDER on a free port of this machine only (python3's http.server,
# one line of LOG a request), waits until it answers, sets `url` to its
# address and stops it when the calling script ends. Several servers may run
# at once, each its own origin. With `cors` every answer lets any other
# site's page read it (Access-Control-Allow-Origin: *), as a hostile site
# would. With `isolated` the pages are cross-origin isolated (COOP and COEP
# headers), which gives them the browser's fine clock (5 µs rather than
# 100 µs) for the benchmark.
local_server_pids=()
local_server() {
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -c '
import functools, http.server, sys
folder, port, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        if mode == "cors":
            self.send_header("Access-Control-Allow-Origin", "*")
        if mode == "isolated":
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()
http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                functools.partial(Handler, directory=folder)).serve_forever()
' "$1" "$port" "${3:-}" >"$2" 2>&1 &
  local_server_pids+=($!)
  trap 'kill "${local_server_pids[@]}" 2>/dev/null || true' EXIT
  url=http://127.0.0.1:$port
  for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('$url/')" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "the local server on $url does not answer ($2)" >&2
  return 1
}
