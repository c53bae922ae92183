#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to the running window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARO_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
exec "$build/src/tessaro-tools"
