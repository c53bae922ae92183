#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds incrementally.
# Usage: scripts/build.sh [extra cmake -D options...]; TESSARO_BUILD_DIR picks the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARO_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
# Paths relative to the checkout let ccache share objects between checkouts and build folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" -j"${TESSARO_BUILD_JOBS:-$(nproc)}"
