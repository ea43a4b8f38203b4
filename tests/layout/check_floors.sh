#!/usr/bin/env bash
# The floor of the game's file formats reads and writes bytes only: no file,
# no system call, no SDL (the build keeps SDL and the floors above out of
# it; this keeps the system's own headers out).
#   check_floors.sh SOURCE_DIR
set -euo pipefail
formats=$1/src/formats
found=$(grep -nE '#[[:space:]]*include[[:space:]]*<(SDL[^>]*|fstream|filesystem|cstdio|stdio\.h|unistd\.h|fcntl\.h|windows\.h|sys/[^>]*|thread|mutex)>|\b(fopen|_wfopen|std::ifstream|std::ofstream|std::filesystem)\b' \
        "$formats"/*.h "$formats"/*.cpp | grep -v 'std::snprintf' || true)
if [ -n "$found" ]; then
    echo "src/formats/ must not touch files or the system:"
    echo "$found"
    exit 1
fi
echo "src/formats/: no file, no system call"
