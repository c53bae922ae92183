#!/usr/bin/env bash
# The demo: builds, then opens the real window against a stand-in firmware server,
# account API, flashing tool and serial port, all on this machine. No board needed.
# Sign in with the credentials it prints (demo / demo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARO_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
cmake --build "$build" --target tessaro-demo tessaro_fake_flasher -j"${TESSARO_BUILD_JOBS:-$(nproc)}" >/dev/null
exec "$build/tests/demo/tessaro-demo"
