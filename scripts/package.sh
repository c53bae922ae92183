#!/usr/bin/env bash
# Builds the program in Release mode in build-release/ and makes its installable package
# (a .deb on Debian). Prints the package's path on standard output; everything else
# goes to standard error.
# Usage: scripts/package.sh [extra cmake -D options, e.g. the default server hosts...]
# TESSARO_RELEASE_DIR picks the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARO_RELEASE_DIR:-$root/build-release}"

"$root/scripts/install-deps.sh" >&2
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# Configured every time, so the package always reflects the checkout and any -D given.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCHMARKS=OFF "$@" >&2
cmake --build "$build" -j"${TESSARO_BUILD_JOBS:-$(nproc)}" >&2

log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$build" && cpack -G DEB) | tee "$log" >&2
package=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log" | tail -1)
[ -f "$package" ] || { echo "cpack made no package" >&2; exit 1; }
echo "$package"
