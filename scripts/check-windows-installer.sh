#!/usr/bin/env bash
# Makes the Windows installer from the Windows build folder (CPack NSIS), installs it
# silently (/S) under Wine into a Wine prefix of this check's own, starts the installed
# tessaro-tools.exe with an empty WINEPATH (so that only what the installer carried can
# be loaded) under Xvfb, once in the light and once in the dark look, and saves each
# first frame as a PNG that must be neither black nor one flat colour. Then it closes
# the program, whose process must end with its window (a copy left running is a
# failure), uninstalls silently and checks that nothing of the program is left in the
# prefix: no file, no Start-menu entry, no uninstall registry key.
#
# Usage: scripts/check-windows-installer.sh
# Environment: TESSARO_WINDOWS_BUILD_DIR (default build-mingw/ in the checkout), built
#   first with scripts/check-windows-build.sh --build-only; QSG_RHI_BACKEND, passed to
#   the program as Qt's choice of graphics backend (default: Qt's own, Direct3D 11).
# Output: $build/installer-check/{light,dark}-first-frame.png and the program's logs.
# Exit status: 0 passed, 1 failed, 77 no Windows build (nothing was checked).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARO_WINDOWS_BUILD_DIR:-$root/build-mingw}
work=$build/installer-check
title="Quorvel Tessaro+ Tools"
install_dir="C:\\Program Files\\$title"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$title"
started=$SECONDS

say() { printf '[%4ds] %s\n' $((SECONDS - started)) "$*"; }
fail() { say "FAILED: $*"; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "SKIP: no Windows build in $build (make it with scripts/check-windows-build.sh --build-only)"
  exit 77
fi
"$root/scripts/install-deps.sh" --windows >&2
toolchain=$("$root/scripts/windows-toolchain.sh" --print-dir)
mkdir -p "$work"

say "making the installer (cpack -G NSIS)"
cmake --build "$build" --target tessaro-tools -j"${TESSARO_BUILD_JOBS:-$(nproc)}" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the program did not build"; }
(cd "$build" && cpack -G NSIS) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack made no installer"; }
installer=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$work/cpack.log" | tail -1)
[ -f "$installer" ] || fail "cpack made no installer (see $work/cpack.log)"
say "installer: $(basename "$installer"), $(( $(stat -c %s "$installer") / 1024 / 1024 )) MB"

xvfb_pid=""
app_pid=""
cleanup() {
  set +e
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "${WINESERVER:-}" ] && wine_stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# A free display: Xvfb picks it and writes its number once it listens.
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start (see $work/xvfb.log)"
export DISPLAY=":$(head -1 "$work/display")"
say "Xvfb on $DISPLAY"

# --- a prefix of this check's own, as a fresh Windows user would have it --------------
# Made with the display already there: Wine's desktop process, started with the prefix's
# server, is what puts every window of the prefix on the X display.
source "$root/scripts/wine-env.sh"
prefix=$work/prefix
if [ -d "$prefix" ]; then
  # A server left on the old prefix would outlive its folder.
  WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  rm -rf "$prefix"
fi
wine_prepare "$prefix" "$toolchain/qt" "$build"
# Only what the installer put beside the program may be found.
export WINEPATH=""
# Wine would copy the Start-menu entries into this machine's own menus (~/.local/share,
# ~/.config/menus), outside the prefix; the entries themselves are what is checked.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
unix_install_dir=$("$WINE" winepath -u "$install_dir" 2>/dev/null | tr -d '\r')
drive_c=$prefix/drive_c

# Everything of the program in the prefix: files and folders with its name, and
# registry entries that name it. The registry is read through reg.exe, live.
program_traces() {
  find "$drive_c" -iname '*tessaro*' -print
  "$WINE" reg query "$uninstall_key" >/dev/null 2>&1 && echo "registry: $uninstall_key"
  return 0
}
[ -z "$(program_traces)" ] || fail "the fresh prefix already holds the program: $(program_traces)"

say "installing silently: $(basename "$installer") /S"
"$WINE" "Z:$installer" /S >"$work/install.log" 2>&1 || fail "the installer failed (see $work/install.log)"
installed_exe=$unix_install_dir/bin/tessaro-tools.exe
[ -f "$installed_exe" ] || fail "the installer put no tessaro-tools.exe in $install_dir\\bin"
"$WINE" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the installer wrote no uninstall key $uninstall_key"
shortcut=$(find "$drive_c" -ipath '*start menu*' -iname "*$title*" -print -quit)
[ -n "$shortcut" ] || fail "the installer made no Start-menu entry"
say "installed: $(du -sm "$unix_install_dir" | cut -f1) MB in $install_dir, Start-menu entry ${shortcut#$drive_c/}"

# --- the first frames --------------------------------------------------------------

personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
if [ -n "${QSG_RHI_BACKEND:-}" ]; then
  export WINEQT_QSG_RHI_BACKEND=$QSG_RHI_BACKEND
fi
say "graphics backend: ${QSG_RHI_BACKEND:-the default, Direct3D 11}"

# first_frame LOOK LIGHT_THEME_VALUE: starts the installed program in that look, waits
# for its window and for a capture of it that is not blank, saves it, and closes it.
first_frame() {
  local look=$1 light=$2 window="" verdict="" launched
  "$WINE" reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$light" /f >/dev/null 2>&1
  launched=$SECONDS
  (cd "$work" && exec "$WINE" "$install_dir\\bin\\tessaro-tools.exe" >"$work/$look.log" 2>&1) &
  app_pid=$!
  # Wine names the X window after the Windows one. The window exists before Qt has
  # drawn into it, so the capture is taken again until it holds a drawing; a start
  # under Wine can take a while on a loaded machine, so the wait is long but ends early.
  for _ in $(seq 240); do
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/$look.log"; fail "$look: the program exited before showing its window"; }
    if [ -z "$window" ]; then
      window=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -1 || true)
    fi
    if [ -n "$window" ] && xwd -silent -id "$window" -out "$work/$look.xwd" 2>/dev/null; then
      if verdict=$(python3 "$root/scripts/xwd-frame.py" "$work/$look.xwd" "$work/$look-first-frame.png"); then
        break
      fi
    fi
    verdict=""
    sleep 0.5
  done
  [ -n "$window" ] || { cat "$work/$look.log"; xwininfo -root -tree | grep -i tessaro || true; fail "$look: no window titled \"$title\" appeared in 120 s"; }
  [ -n "$verdict" ] || { cat "$work/$look.log"; fail "$look: the window stayed blank or one flat colour (last capture: $work/$look-first-frame.png)"; }
  say "$look: first frame $((SECONDS - launched)) s after start: $verdict"
  say "$look: saved as $work/$look-first-frame.png"
  # Closed as a user would (taskkill without /f asks the window to close): the window
  # must go. The next start must not find this copy still running.
  "$WINE" taskkill /im tessaro-tools.exe >/dev/null 2>&1 || true
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -qF "$window " || break
    sleep 0.1
  done
  xwininfo -root -tree 2>/dev/null | grep -qF "$window " && fail "$look: the window did not close when asked to"
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    # A process that outlives its window is found by the next start as a copy that is
    # already running. Ended here so that the prefix can be cleaned up after the failure.
    "$WINE" taskkill /f /im tessaro-tools.exe >/dev/null 2>&1 || true
    wait "$app_pid" || true
    app_pid=""
    fail "$look: the window closed, but the process was still there 10 s later (ended with taskkill /f)"
  fi
  wait "$app_pid" || true
  app_pid=""
  say "$look: the process ended with its window"
}

first_frame light 1
first_frame dark 0

# --- uninstalling --------------------------------------------------------------------
say "uninstalling silently: Uninstall.exe /S"
"$WINE" "$install_dir\\Uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed (see $work/uninstall.log)"
# The uninstaller copies itself to the temporary folder and works from there, so that it
# can delete itself; the first process returns at once. Done when its traces are gone.
for _ in $(seq 120); do
  [ -z "$(program_traces)" ] && break
  sleep 0.5
done
left=$(program_traces)
[ -z "$left" ] || fail "the uninstaller left: $left"
# Every key and value that names the program or its maker, in the registry as Wine saves
# it when its server ends.
wine_stop
left=$(grep -i -h -E 'tessaro|quorvel' "$prefix"/*.reg || true)
[ -z "$left" ] || fail "the uninstaller left in the registry: $left"
say "uninstalled: no file, Start-menu entry, uninstall key or other registry entry of the program is left"
say "installer check passed in $((SECONDS - started)) s"
