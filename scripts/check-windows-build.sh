#!/usr/bin/env bash
# Builds the program, the demo and the whole test suite for Windows x64 with MinGW-w64,
# against the toolchain that scripts/windows-toolchain.sh makes (Qt 6.8.2 for Windows, the
# host Qt 6.8.2 whose tools the cross build runs, Debian 13's MinGW-w64 headers and
# libserialport's sources), and runs ctest on the Windows programs under Wine, in a
# private Wine prefix, under Xvfb.
#
# Usage: scripts/check-windows-build.sh [--build-only] [ctest arguments...]
# Environment: TESSARO_WINDOWS_BUILD_DIR (default build-mingw/ in the checkout).
# Exit status: 0 built and every test passed (or was skipped with its reason), 1 a
# failure, 77 no toolchain in the cache or beside the sources (nothing was built).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARO_WINDOWS_BUILD_DIR:-$root/build-mingw}
build_only=0
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
fi

toolchain_status=0
"$root/scripts/windows-toolchain.sh" --restore-only || toolchain_status=$?
if [ "$toolchain_status" = 3 ]; then
  echo "SKIP: no Windows toolchain (make it once with scripts/windows-toolchain.sh)"
  exit 77
fi
[ "$toolchain_status" = 0 ] || exit 1
# Only now: a machine without the toolchain is spared Wine and the cross compilers.
"$root/scripts/install-deps.sh" --windows
toolchain=$("$root/scripts/windows-toolchain.sh" --print-dir)
qt=$toolchain/qt

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# A build folder configured against another toolchain (an older Qt) starts afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "QT_HOST_PATH:PATH=$toolchain/host-qt" "$build/CMakeCache.txt"; then
  echo "check-windows-build: $build was configured against another toolchain; configuring afresh"
  rm -rf "$build"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DTESSARO_MINGW_W64_DIR="$toolchain/mingw-w64" \
    -DQT_HOST_PATH="$toolchain/host-qt" -DQT_HOST_PATH_CMAKE_DIR="$toolchain/host-qt/lib/cmake" \
    -DLIBSERIALPORT_SOURCE_DIR="$toolchain/libserialport"
fi
started=$SECONDS
cmake --build "$build" -j"${TESSARO_BUILD_JOBS:-$(nproc)}"
echo "check-windows-build: built in $((SECONDS - started)) s"
[ "$build_only" = 1 ] && exit 0

# --- the tests, under Wine ---------------------------------------------------------------
# The display comes first: Wine's desktop process, started with the prefix's server in
# wine_prepare, is what puts the prefix's windows on it, so that a test can start the
# program on the system's own platform (drawing with OpenGL) and close its window.
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "check-windows-build: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$display_file")"
rm -f "$display_file"

source "$root/scripts/wine-env.sh"
wine_prepare "$build/wine-prefix" "$qt" "$build"

# The Windows programs cannot start the openssl command; the certificates the tests use
# are made here with the same commands, beforehand.
certificates=$build/test-certificates
"$root/scripts/make-test-certificates.sh" "$certificates"
export TESSARO_TEST_CERTIFICATES="Z:$certificates"
# Schannel checks servers against the system's roots; the prefix is this check's own.
"$WINE" "$(find "$build" -name trust_test_ca.exe -print -quit)" "Z:$certificates/ca.crt"

# Without a console window, Qt on Windows sends log and test output to the debugger
# (OutputDebugString); ctest reads it from the standard handles instead. (Wine hands
# QT_* variables to Windows programs only under the name WINEQT_*.)
export WINEQT_FORCE_STDERR_LOGGING=1
# Qt's offscreen platform reads faces from one folder on Windows; Wine has no system
# fonts of its own, so the tests' platform default face comes from Debian's.
export WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu

cd "$build"
status=0
started=$SECONDS
ctest --output-on-failure -j2 --timeout 600 "$@" || status=$?
if [ "$status" != 0 ] && [ $# = 0 ]; then
  # Wine now and then fails a test that passes on every other run (a program it starts
  # that dies while Wine sets it up, on a busy machine; each cause seen is named in the
  # README); a real fault fails again. Only what failed is run once more, and a pass on
  # that second try is said plainly, never passed over.
  echo "check-windows-build: running the tests that failed once more, to tell a fault from Wine's own failures"
  if ctest --output-on-failure --rerun-failed --timeout 600; then
    echo "check-windows-build: FLAKY under Wine: the tests that failed above passed when run again"
    status=0
  fi
fi
echo "check-windows-build: tests ran under Wine in $((SECONDS - started)) s"
wine_stop
exit "$status"
