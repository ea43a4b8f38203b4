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
