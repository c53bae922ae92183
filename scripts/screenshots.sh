#!/usr/bin/env bash
# Screenshots of the real window, in the light and the dark theme, written to
# screenshots/<theme>/<state>.png. The window runs under Xvfb with Mesa's GL (the
# offscreen platform draws no shadows or blur). The theme comes the way it comes on
# a desktop: from a desktop portal (the project's stand-in) on a private session bus.
#
# Usage: scripts/screenshots.sh [STATE_NAME...]   (default: every state below)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARO_BUILD_DIR:-$root/build}"
out="$root/screenshots"

# The states, in order: "name: commands". Each starts where the one before left the
# window. Commands (see tests/screenshots/ScreenshotDriver.cpp): page=NAME,
# menu=expanded|collapsed, route=LOCATION, click=OBJECT_NAME, settle=MS,
# port=choose, tool=normal|hold|progress|release|fail|busy, missing=PATH|none,
# system=adapter|nothing|others|no-driver|usbfs|denied, type=NAME:TEXT,
# until=Complete|Failed|running|progress|signedIn. The window runs against the stand-in world
# (one stand-in adapter, loopback servers, the stand-in flashing tool).
states=(
  "flash-collapsed: page=Flash menu=collapsed"
  "reset-collapsed: page=Reset"
  "register-collapsed: page=Register"
  "test-collapsed: page=Test"
  "flash-expanded: page=Flash menu=expanded"
  "reset-expanded: page=Reset"
  "register-expanded: page=Register"
  "test-expanded: page=Test"
  "not-found: route=/x"
  "login: route=/login"
  "flash-running: route=/ port=choose tool=hold click=startButton until=running"
  "flash-complete: tool=release until=Complete"
  "flash-switched-back: page=Reset page=Flash"
  "reset-failed: tool=fail page=Reset click=startButton until=Failed"
  "login-dialog: tool=normal click=avatarButton"
  "signed-in: type=usernameInput:demo type=passwordInput:demo click=submitButton until=signedIn settle=400 menu=expanded"
  "flash-expanded-connected: page=Flash"
  "serial-nothing-attached: menu=collapsed system=nothing click=disconnectButton"
  "serial-other-adapters: system=others click=refreshButton"
  "serial-no-driver: system=no-driver click=refreshButton"
  "serial-held-by-usbfs: system=usbfs click=refreshButton"
  "serial-access-denied: system=denied click=refreshButton port=choose"
  "flash-failed-port-busy: system=adapter click=disconnectButton port=choose tool=busy click=startButton until=Failed"
  "~serial-restored: tool=normal menu=expanded"
  "flash-progress: tool=progress click=startButton until=progress"
)

# Inside a private session bus (see the end of this file): start the portal with
# the theme's colour scheme, then the driver under Xvfb.
if [ "${1:-}" = "--inside-session" ]; then
  shift
  scheme=$1 dir=$2
  shift 2
  portal_out=$(mktemp)
  "$build/tests/support/tessaro-stand-in-portal" --color-scheme "$scheme" >"$portal_out" </dev/null &
  portal=$!
  trap 'kill $portal 2>/dev/null; rm -f "$portal_out"' EXIT
  for _ in $(seq 100); do grep -q ready "$portal_out" && break; sleep 0.1; done
  grep -q ready "$portal_out" || { echo "the stand-in portal did not start" >&2; exit 1; }
  QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 QSG_RENDER_LOOP=basic \
    xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/screenshots/tessaro-screenshots" "$dir" "$@"
  exit
fi

"$root/scripts/build.sh"
cmake --build "$build" --target tessaro-screenshots tessaro-stand-in-portal tessaro_fake_flasher -j"${TESSARO_BUILD_JOBS:-$(nproc)}" >/dev/null

# With names given, every state still runs (each builds on the one before), but only
# the named ones are saved: the driver passes "~name" states through.
selected=()
found=0
for state in "${states[@]}"; do
  keep=$#
  for wanted in "$@"; do [ "${state%%:*}" = "$wanted" ] && keep=0 && found=$((found + 1)); done
  if [ "$keep" = 0 ]; then selected+=("$state"); else selected+=("~$state"); fi
done
[ $# -eq 0 ] || [ "$found" -eq $# ] || { echo "unknown state among: $*" >&2; exit 2; }

# The portal's colour-scheme values: 2 prefers light, 1 prefers dark.
for theme in light dark; do
  scheme=2
  [ "$theme" = dark ] && scheme=1
  rm -rf "${out:?}/$theme"
  dbus-run-session -- "$0" --inside-session "$scheme" "$out/$theme" "${selected[@]}"
done
