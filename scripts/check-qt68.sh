#!/usr/bin/env bash
# Builds the program and the whole test suite for Linux against the host Qt 6.8.2 that
# scripts/windows-toolchain.sh makes (Debian 13's sources with Debian's patches), and runs
# ctest on it headless, as scripts/test.sh does against Debian 12's Qt 6.4: the code has to
# build and pass with both.
#
# Usage: scripts/check-qt68.sh [ctest arguments...]
# Environment: TESSARO_QT68_BUILD_DIR (default build-qt68/ in the checkout).
# Exit status: 0 built and every test passed, 1 a failure, 77 no host Qt 6.8.2 in the
# toolchain's cache or beside the sources (nothing was built).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARO_QT68_BUILD_DIR:-$root/build-qt68}

toolchain_status=0
"$root/scripts/windows-toolchain.sh" --restore-only || toolchain_status=$?
if [ "$toolchain_status" = 3 ]; then
  echo "SKIP: no host Qt 6.8.2 (scripts/windows-toolchain.sh makes it with the Windows toolchain)"
  exit 77
fi
[ "$toolchain_status" = 0 ] || exit 1
host_qt=$("$root/scripts/windows-toolchain.sh" --print-dir)/host-qt

# --windows: the toolchain's packages, among them the xcb libraries that the host Qt's
# own xcb platform loads (libxcb-cursor0 and the others Debian's Qt 6.4 does not need).
"$root/scripts/install-deps.sh" --windows
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# Only this Qt may be found: Debian's own 6.4 is installed beside it.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "CMAKE_PREFIX_PATH:PATH=$host_qt" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_PREFIX_PATH:PATH="$host_qt" -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=ON
fi
started=$SECONDS
cmake --build "$build" -j"${TESSARO_BUILD_JOBS:-$(nproc)}"
echo "check-qt68: built in $((SECONDS - started)) s"
found=$(sed -n 's/^Qt6Core_DIR:PATH=//p' "$build/CMakeCache.txt")
case $found in
  "$host_qt"/*) ;;
  *)
    echo "check-qt68: the build found the Qt in $found, not $host_qt"
    exit 1
    ;;
esac

cd "$build"
status=0
started=$SECONDS
ctest --output-on-failure -j2 --timeout 600 "$@" || status=$?
echo "check-qt68: tests ran against Qt 6.8.2 in $((SECONDS - started)) s"
exit "$status"
