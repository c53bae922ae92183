#!/usr/bin/env bash
# Checks the Windows installer as an IT department meets it, under Wine, in a Wine prefix
# of this check's own:
#  1. makes a throwaway code-signing CA, certificate and time-stamp authority (openssl,
#     scripts/timestamp-server.py on loopback) and, signed with them, the installer
#     (cpack -G NSIS, time-stamped) and a "previous version" of it (0.0.1, carrying one
#     file more); verifies every signature (osslsigncode verify) before anything is
#     installed;
#  2. per machine (/S /AllUsers): installs the previous version, starts it, and runs the
#     new installer while it runs, which must fail with exit code 3 and one line and
#     change nothing; then closes it and upgrades, which must leave nothing of the old
#     version (every file written anew, the extra file gone, the new version's entry);
#  3. starts the installed tessaro-tools.exe with an empty WINEPATH (so that only what
#     the installer carried can be loaded) under Xvfb, once in the light and once in the
#     dark look, and saves each first frame as a PNG that must be neither black nor one
#     flat colour; closing it must end its process;
#  4. uninstalls while the program runs (exit code 3, one line, nothing removed), then
#     after closing it, and checks that nothing of the program is left;
#  5. the same per user (/S /CurrentUser): only the user's profile and HKCU are written,
#     an uninstall while it runs removes nothing, the uninstall after it everything.
# The prefix has a sans face in place of Wine's missing default (Tahoma, Segoe UI), so the
# dark look, which uses the system's face, shows what a user sees.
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
machine_dir="C:\\Program Files\\$title"
uninstall_subkey="Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$title"
machine_key="HKLM\\$uninstall_subkey"
user_key="HKCU\\$uninstall_subkey"
# The installer's and uninstaller's exit code when the program runs.
exit_program_runs=3
started=$SECONDS

say() { printf '[%4ds] %s\n' $((SECONDS - started)) "$*"; }
fail() { say "FAILED: $*"; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "SKIP: no Windows build in $build (make it with scripts/check-windows-build.sh --build-only)"
  exit 77
fi
"$root/scripts/install-deps.sh" --windows >&2
toolchain=$("$root/scripts/windows-toolchain.sh" --print-dir)
rm -rf "$work/signing" "$work/previous" "$work/previous-only"
mkdir -p "$work"

# --- a throwaway code-signing certificate, and the signed installers -------------------
signing=$work/signing
mkdir -p "$signing"
(
  cd "$signing"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 \
    -subj "/CN=Throwaway code-signing CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign"
  openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=Quorvel (test signature)"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
  openssl x509 -req -in signer.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -extfile signer.ext -out signer.crt
  openssl rand -hex 16 >password
  openssl pkcs12 -export -inkey signer.key -in signer.crt -certfile ca.crt -out signer.p12 -passout file:password
  # The time-stamp authority's certificate, from the same CA.
  openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj "/CN=Throwaway time-stamp authority"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n' >tsa.ext
  openssl x509 -req -in tsa.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -extfile tsa.ext -out tsa.crt
) >"$work/signing.log" 2>&1 || { cat "$work/signing.log"; fail "openssl made no signing certificate"; }
export TESSARO_SIGNING_PKCS12=$signing/signer.p12 TESSARO_SIGNING_PASSWORD_FILE=$signing/password
unset TESSARO_SIGNING_PASSWORD TESSARO_SIGNING_TIMESTAMP_URL

# A time-stamp server (RFC 3161) on loopback for the new version's signatures; the
# previous version's are made without one.
tsa_pid=""
python3 "$root/scripts/timestamp-server.py" "$signing" "$signing/tsa.port" 2>"$work/timestamp-server.log" &
tsa_pid=$!
trap '[ -n "$tsa_pid" ] && kill "$tsa_pid" 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$signing/tsa.port" ] && break
  sleep 0.1
done
[ -s "$signing/tsa.port" ] || fail "the time-stamp server did not start (see $work/timestamp-server.log)"
export no_proxy="127.0.0.1${no_proxy:+,$no_proxy}"

say "making the installer (cpack -G NSIS), signed with a throwaway certificate"
cmake --build "$build" --target tessaro-tools -j"${TESSARO_BUILD_JOBS:-$(nproc)}" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the program did not build"; }
(cd "$build" && TESSARO_SIGNING_TIMESTAMP_URL="http://127.0.0.1:$(cat "$signing/tsa.port")" cpack -G NSIS) >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack made no installer"; }
installer=$(sed -n 's/^CPack: - package: \(.*\) generated\..*$/\1/p' "$work/cpack.log" | tail -1)
[ -f "$installer" ] || fail "cpack made no installer (see $work/cpack.log)"
grep -q '^Signed: tessaro-tools.exe (time-stamped)$' "$work/cpack.log" || fail "cpack did not sign and time-stamp tessaro-tools.exe (see $work/cpack.log)"
staged=$(dirname "$(dirname "$(find "$build/_CPack_Packages/win64/NSIS" -path '*/bin/tessaro-tools.exe' -print -quit)")")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
say "installer: $(basename "$installer"), $(( $(stat -c %s "$installer") / 1024 / 1024 )) MB"

# The previous version: the same program under an older number, with one file more that
# the upgrade must take away.
mkdir -p "$work/previous-only"
echo "left by the previous version" >"$work/previous-only/previous-version-only.txt"
# (zlib: made in a third of the time, and only installed here.)
(cd "$build" && cpack -G NSIS -B "$work/previous" -D CPACK_PACKAGE_VERSION=0.0.1 -D CPACK_NSIS_COMPRESSOR=zlib \
   -D CPACK_PACKAGE_FILE_NAME=tessaro-tools-0.0.1-win64 -D CPACK_OUTPUT_FILE_PREFIX="$work/previous" \
   -D "CPACK_INSTALLED_DIRECTORIES=$work/previous-only;bin") >"$work/cpack-previous.log" 2>&1 \
  || { cat "$work/cpack-previous.log"; fail "cpack made no previous version"; }
previous=$work/previous/tessaro-tools-0.0.1-win64.exe
[ -f "$previous" ] || fail "cpack made no previous version (see $work/cpack-previous.log)"

# verify_signature FILE [time-stamped]: an Authenticode signature that chains to the
# throwaway CA, and with "time-stamped" a time-stamp of the throwaway authority on it.
verify_signature() {
  local log
  log=$(osslsigncode verify -CAfile "$signing/ca.crt" -TSA-CAfile "$signing/ca.crt" -in "$1" 2>&1) \
    && grep -q '^Signature verification: ok' <<<"$log" \
    && { [ "${2:-}" != time-stamped ] || grep -q '^Timestamp Server Signature verification: ok' <<<"$log"; } \
    || { printf '%s\n' "$log"; fail "no valid ${2:-} signature on $1"; }
}
verify_signature "$previous"
for file in "$installer" "$staged/bin/tessaro-tools.exe"; do
  verify_signature "$file" time-stamped
done
kill "$tsa_pid" 2>/dev/null || true
tsa_pid=""
say "signatures verified (osslsigncode verify, throwaway CA): both installers and the program they carry; the new version's time-stamped"

xvfb_pid=""
app_pid=""
cleanup() {
  set +e
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$tsa_pid" ] && kill "$tsa_pid" 2>/dev/null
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
# Wine has no Tahoma or Segoe UI, the faces Windows programs get by default, and falls
# back to a serif face; a sans face stands in for them, as on a user's machine.
for face in "Tahoma" "Segoe UI" "MS Shell Dlg" "MS Shell Dlg 2"; do
  "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "DejaVu Sans" /f >/dev/null 2>&1
done
drive_c=$prefix/drive_c
unix_path() { "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
user_dir="$("$WINE" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')\\Programs\\$title"
unix_machine_dir=$(unix_path "$machine_dir")
unix_user_dir=$(unix_path "$user_dir")

# Everything of the program in the prefix: files and folders with its name, and
# registry entries that name it. The registry is read through reg.exe, live.
program_traces() {
  find "$drive_c" -iname '*tessaro*' -print
  local key
  for key in "$machine_key" "$user_key"; do
    "$WINE" reg query "$key" >/dev/null 2>&1 && echo "registry: $key"
  done
  return 0
}
[ -z "$(program_traces)" ] || fail "the fresh prefix already holds the program: $(program_traces)"

# The state of an install: every file with its inode, size and change time, the
# uninstall entry and the Start-menu entries. A file replaced or removed changes it.
install_state() {
  local dir=$1 key=$2
  (cd "$dir" && find . -printf '%p %i %s %C@\n' | sort)
  "$WINE" reg query "$key" 2>/dev/null | tr -d '\r' | sed '/^$/d'
  find "$drive_c" -ipath '*start menu*' -iname "*$title*" -print | sort
}
registry_value() { "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

# run_expecting CODE LOG COMMAND...: runs a Windows program and requires its exit code.
run_expecting() {
  local code=$1 log=$2 status=0
  shift 2
  "$WINE" "$@" >"$log" 2>&1 || status=$?
  [ "$status" = "$code" ] || { cat "$log"; fail "$* ended with $status, not $code (see $log)"; }
}
# refused_while_running WHAT LOG: the one line a silent run writes when the program runs.
refused_while_running() {
  local lines
  lines=$(tr -d '\r' <"$2" | grep -c . || true)
  grep -q "^$title is running from .*: close it, then run the $1 again (nothing was changed)$" <(tr -d '\r' <"$2") \
    && [ "$lines" = 1 ] || { cat "$2"; fail "the $1 did not say in one line that the program runs (see $2)"; }
}

# --- the program ---------------------------------------------------------------------

personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
if [ -n "${QSG_RHI_BACKEND:-}" ]; then
  export WINEQT_QSG_RHI_BACKEND=$QSG_RHI_BACKEND
fi
window=""

# start_program EXE LOG: starts the installed program and waits for its window. Wine
# names the X window after the Windows one; a start under Wine can take a while on a
# loaded machine, so the wait is long but ends early.
start_program() {
  local exe=$1 log=$2
  window=""
  (cd "$work" && exec "$WINE" "$exe" >"$log" 2>&1) &
  app_pid=$!
  for _ in $(seq 240); do
    kill -0 "$app_pid" 2>/dev/null || { cat "$log"; fail "$exe exited before showing its window"; }
    window=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -1 || true)
    [ -n "$window" ] && return 0
    sleep 0.5
  done
  cat "$log"
  fail "no window titled \"$title\" appeared in 120 s"
}

# close_program WHAT: closes the window as a user would (taskkill without /f asks it to
# close); the window must go and the process end with it.
close_program() {
  "$WINE" taskkill /im tessaro-tools.exe >/dev/null 2>&1 || true
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -qF "$window " || break
    sleep 0.1
  done
  xwininfo -root -tree 2>/dev/null | grep -qF "$window " && fail "$1: the window did not close when asked to"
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
    fail "$1: the window closed, but the process was still there 10 s later (ended with taskkill /f)"
  fi
  wait "$app_pid" || true
  app_pid=""
}

# first_frame LOOK LIGHT_THEME_VALUE: starts the installed program in that look, takes
# captures of its window until one holds a drawing (the window exists before Qt has
# drawn into it), saves it, and closes the program.
first_frame() {
  local look=$1 light=$2 verdict="" launched
  "$WINE" reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$light" /f >/dev/null 2>&1
  launched=$SECONDS
  start_program "$machine_dir\\bin\\tessaro-tools.exe" "$work/$look.log"
  for _ in $(seq 240); do
    if xwd -silent -id "$window" -out "$work/$look.xwd" 2>/dev/null &&
       verdict=$(python3 "$root/scripts/xwd-frame.py" "$work/$look.xwd" "$work/$look-first-frame.png"); then
      break
    fi
    verdict=""
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/$look.log"; fail "$look: the program exited"; }
    sleep 0.5
  done
  [ -n "$verdict" ] || { cat "$work/$look.log"; fail "$look: the window stayed blank or one flat colour (last capture: $work/$look-first-frame.png)"; }
  say "$look: first frame $((SECONDS - launched)) s after start: $verdict"
  say "$look: saved as $work/$look-first-frame.png"
  close_program "$look"
  say "$look: the process ended with its window"
}

# uninstall_while_running DIR KEY: the uninstaller, run while the program runs from DIR,
# must change nothing. Run as a script that needs its exit code runs it (a copy outside
# the folder, in place with _?=, waited for), and as Windows runs the entry's
# QuietUninstallString (Uninstall.exe /S hands over to a copy of itself in the temporary
# folder and returns at once; the copy, whose command line holds "_?=", is waited for).
uninstall_while_running() {
  local dir=$1 key=$2 unix_dir before
  unix_dir=$(unix_path "$dir")
  before=$(install_state "$unix_dir" "$key")
  cp "$unix_dir/Uninstall.exe" "$work/uninstall-copy.exe"
  # _?= takes the rest of the command line, spaces and all, and must not be quoted: the
  # line is given whole to cmd, as a script on Windows would write it.
  run_expecting "$exit_program_runs" "$work/uninstall-running.log" \
    cmd /c "$("$WINE" winepath -w "$work/uninstall-copy.exe" 2>/dev/null | tr -d '\r') /S _?=$dir"
  refused_while_running uninstaller "$work/uninstall-running.log"
  "$WINE" "$dir\\Uninstall.exe" /S >/dev/null 2>&1
  for _ in $(seq 120); do
    pgrep -f '_\?=' >/dev/null || break
    sleep 0.5
  done
  pgrep -f '_\?=' >/dev/null && fail "the uninstaller's copy was still running after 60 s"
  [ "$(install_state "$unix_dir" "$key")" = "$before" ] \
    || fail "the uninstaller changed the install while the program ran: $(diff <(echo "$before") <(install_state "$unix_dir" "$key") | head -20)"
  say "uninstall while it runs: exit code $exit_program_runs, one line, nothing removed (also through Uninstall.exe /S)"
}

# uninstall_all DIR: the silent uninstall as the entry's QuietUninstallString runs it;
# done when its traces are gone, since it works from a copy of itself.
uninstall_all() {
  "$WINE" "$1\\Uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed (see $work/uninstall.log)"
  for _ in $(seq 120); do
    [ -z "$(program_traces)" ] && break
    sleep 0.5
  done
  local left
  left=$(program_traces)
  [ -z "$left" ] || fail "the uninstaller left: $left"
}

# --- per machine: the previous version, and the upgrade while it runs ----------------------
say "per machine: installing the previous version: $(basename "$previous") /S /AllUsers"
run_expecting 0 "$work/install-previous.log" "Z:$previous" /S /AllUsers
[ -f "$unix_machine_dir/bin/previous-version-only.txt" ] || fail "the previous version is not in $machine_dir"
[ "$(registry_value "$machine_key" DisplayVersion)" = 0.0.1 ] || fail "the previous version wrote no uninstall entry $machine_key"

start_program "$machine_dir\\bin\\tessaro-tools.exe" "$work/previous.log"
before=$(install_state "$unix_machine_dir" "$machine_key")
run_expecting "$exit_program_runs" "$work/upgrade-running.log" "Z:$installer" /S /AllUsers
refused_while_running installer "$work/upgrade-running.log"
[ "$(install_state "$unix_machine_dir" "$machine_key")" = "$before" ] \
  || fail "the installer changed the install while the program ran: $(diff <(echo "$before") <(install_state "$unix_machine_dir" "$machine_key") | head -20)"
# An upgrade into another folder removes the previous version all the same.
run_expecting "$exit_program_runs" "$work/upgrade-elsewhere-running.log" "Z:$installer" /S /AllUsers '/D=C:\tessaro-elsewhere'
refused_while_running installer "$work/upgrade-elsewhere-running.log"
[ ! -e "$drive_c/tessaro-elsewhere" ] || fail "the installer made its folder while the previous version ran"
[ "$(install_state "$unix_machine_dir" "$machine_key")" = "$before" ] \
  || fail "the installer (to another folder) changed the install while the program ran"
say "upgrade while the previous version runs: exit code $exit_program_runs, one line, nothing changed (also into another folder)"
close_program "previous version"

say "upgrading: $(basename "$installer") /S /AllUsers"
run_expecting 0 "$work/upgrade.log" "Z:$installer" /S /AllUsers
[ "$(registry_value "$machine_key" DisplayVersion)" = "$version" ] || fail "the upgrade left the entry at version $(registry_value "$machine_key" DisplayVersion)"
expected_files=$( (cd "$staged" && find . -type f; echo ./Uninstall.exe) | sort)
installed_files=$(cd "$unix_machine_dir" && find . -type f | sort)
[ "$installed_files" = "$expected_files" ] \
  || fail "after the upgrade the folder does not hold exactly the new version's files: $(diff <(echo "$expected_files") <(echo "$installed_files") | head -20)"
# Each file of the old install, by inode and change time, must be gone.
stale=$(comm -12 <(echo "$before" | grep '^\./' | awk '{print $1, $2, $4}' | sort) \
                 <(install_state "$unix_machine_dir" "$machine_key" | grep '^\./' | awk '{print $1, $2, $4}' | sort) | awk '{print $1}' \
          | while read -r path; do [ -f "$unix_machine_dir/$path" ] && echo "$path"; done)
[ -z "$stale" ] || fail "the upgrade left files of the previous version in place: $stale"
for file in "$unix_machine_dir/bin/tessaro-tools.exe" "$unix_machine_dir/Uninstall.exe"; do
  verify_signature "$file" time-stamped
done
shortcut=$(find "$drive_c/ProgramData" -ipath '*start menu*' -iname "$title.lnk" -print -quit)
[ -n "$shortcut" ] || fail "the per-machine install made no Start-menu entry for all users"
say "upgraded: exactly the new version's $(echo "$installed_files" | wc -l) files, each written anew, $(du -sm "$unix_machine_dir" | cut -f1) MB; the program and Uninstall.exe are signed; Start-menu entry ${shortcut#$drive_c/}"

# --- the first frames ------------------------------------------------------------------
say "graphics backend: ${QSG_RHI_BACKEND:-the default, Direct3D 11}"
first_frame light 1
first_frame dark 0

# --- per machine: uninstalling --------------------------------------------------------------
start_program "$machine_dir\\bin\\tessaro-tools.exe" "$work/uninstall-running-program.log"
uninstall_while_running "$machine_dir" "$machine_key"
close_program "before the uninstall"
say "uninstalling: Uninstall.exe /S"
uninstall_all "$machine_dir"
say "uninstalled per machine: no file, Start-menu entry or uninstall entry of the program is left"

# --- per user ----------------------------------------------------------------------------
say "per user: $(basename "$installer") /S /CurrentUser"
run_expecting 0 "$work/install-user.log" "Z:$installer" /S /CurrentUser
[ -f "$unix_user_dir/bin/tessaro-tools.exe" ] || fail "the per-user install put no tessaro-tools.exe in $user_dir\\bin"
[ "$(registry_value "$user_key" InstallLocation)" = "$user_dir" ] || fail "the per-user install wrote no entry $user_key for $user_dir"
outside=$(find "$drive_c" -iname '*tessaro*' -not -path "$drive_c/users/*" -print
         if "$WINE" reg query "$machine_key" >/dev/null 2>&1; then echo "$machine_key"; fi)
[ -z "$outside" ] || fail "the per-user install wrote outside the user's profile: $outside"
shortcut=$(find "$drive_c/users" -ipath '*start menu*' -iname "$title.lnk" -print -quit)
[ -n "$shortcut" ] || fail "the per-user install made no Start-menu entry for the user"
verify_signature "$unix_user_dir/Uninstall.exe" time-stamped
say "installed per user: $user_dir, $user_key, Start-menu entry ${shortcut#$drive_c/}; nothing outside the user's profile"
start_program "$user_dir\\bin\\tessaro-tools.exe" "$work/user.log"
uninstall_while_running "$user_dir" "$user_key"
close_program "per user"
uninstall_all "$user_dir"
say "uninstalled per user: nothing of the program is left"

# Every key and value that names the program or its maker, in the registry as Wine saves
# it when its server ends.
wine_stop
left=$(grep -i -h -E 'tessaro|quorvel' "$prefix"/*.reg || true)
[ -z "$left" ] || fail "the uninstallers left in the registry: $left"
say "no registry entry of the program is left"
say "installer check passed in $((SECONDS - started)) s"
