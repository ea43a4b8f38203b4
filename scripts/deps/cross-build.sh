# Sourced by scripts/windows/build.sh and scripts/web/build.sh: the steps
# both take before building the game for another system.
#
#   cross_build_start DEPS_SCRIPT
#
# runs DEPS_SCRIPT (which says what it builds and names the libraries'
# folder on its last line) and sets `deps` to that folder, sets `launcher`
# to ccache's CMake options when ccache is there, and builds the game data
# natively in build/ (the data is the same on every system). Expects `root`
# and `jobs`.
#
#   forget_other_libraries BUILD_DIR
#
# drops BUILD_DIR's CMake cache when it was configured with another
# libraries' folder (the libraries were rebuilt under a new key): CMake
# would keep finding the old ones.
cross_build_start() {
  # Not `tee /dev/stderr`: opening that anew truncates a log file the output
  # goes to.
  local said
  said=$(mktemp)
  "$1" | tee "$said" >&2
  deps=$(tail -1 "$said")
  rm -f "$said"
  [ -f "$deps/.built" ] || { echo "the libraries were not built" >&2; exit 1; }

  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  fi

  echo "Building the game data (native build in build/)"
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  cmake --build build -j "$jobs" --target vysadek-data game_data >/dev/null
}

forget_other_libraries() {
  local cache=$1/CMakeCache.txt
  [ -f "$cache" ] || return 0
  local kind=${deps##*/}
  kind=${kind%-*}
  if grep -o "${deps%/*}/$kind-[0-9a-f]*" "$cache" | grep -qvx "$deps"; then
    echo "The libraries are new ($deps): $1 is configured afresh"
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}
