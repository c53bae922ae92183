#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a green, headless test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARO_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure -j2 --timeout 600
