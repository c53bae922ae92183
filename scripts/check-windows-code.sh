#!/usr/bin/env bash
# Checks the Windows code as far as a Linux machine can, with Debian's MinGW cross
# compiler (a real Windows compiler with the Windows API headers):
#  1. every src/**/*_win.cpp is Qt-free and is compiled to an object;
#  2. those objects are linked with a tiny driver (tests/platform/windows_link_driver.cpp)
#     into a Windows program, against the system libraries the program links
#     (-ldwmapi -lsetupapi -lcfgmgr32), so that every declaration matches its definition and every Windows
#     function used exists in the import libraries;
#  3. every other source file (src/ and tests/) with a Windows branch (Q_OS_WIN or
#     _WIN32) gets a syntax-only pass as the Windows compiler sees it: _WIN32 is the
#     compiler's own, so Qt's headers take their Windows form and the Windows API
#     headers are real. Each file gets the definitions the Linux build gives it (read
#     from that build's compile_commands.json). The Qt headers are this machine's (their
#     version is printed): branches for a newer Qt, and anything moc or the QML tools
#     generate, are not seen. The pass runs on every machine alike, whether or not a
#     Windows toolchain is in the cache, so a commit passes or fails the same everywhere;
#  4. the program's resource script (icon, version details) is compiled with windres,
#     with the version header the build generates.
#
# Usage: scripts/check-windows-code.sh [--install] [BUILD_DIR]
#   --install  installs g++-mingw-w64-x86-64 first when it is missing (root or sudo)
#   BUILD_DIR  the Linux build whose compile_commands.json gives each file its
#              definitions (default: TESSARO_BUILD_DIR, else build/ in the checkout)
# Exit status: 0 everything passed, 1 something failed, 77 no cross compiler (skipped).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The posix-thread variant, as the Windows build uses: Qt's threads need std::thread and
# std::future, which the win32-thread variant (plain x86_64-w64-mingw32-g++) leaves out.
cxx=x86_64-w64-mingw32-g++-posix
windres=x86_64-w64-mingw32-windres
install=0
if [ "${1:-}" = "--install" ]; then
  install=1
  shift
fi
linux_build=${1:-${TESSARO_BUILD_DIR:-$root/build}}
compile_commands=$linux_build/compile_commands.json

if [ "$install" = 1 ] && ! command -v "$cxx" >/dev/null; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends g++-mingw-w64-x86-64 >/dev/null
fi
if ! command -v "$cxx" >/dev/null || ! command -v "$windres" >/dev/null; then
  echo "SKIP: $cxx not found (apt-get install g++-mingw-w64-x86-64, or run with --install)"
  exit 77
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

failed=0
check() { # check LABEL COMMAND...: runs the command, prints the outcome
  local label=$1
  shift
  if "$@"; then
    echo "ok: $label"
  else
    echo "FAILED: $label"
    failed=1
  fi
}

# The same definitions a Qt build on Windows gives every file; our headers are included
# by bare name from each folder under src/, as the build's include directories do.
flags=(-std=c++20 -Wall -Wextra -DUNICODE -D_UNICODE)
for dir in "$root"/src/*/; do flags+=(-I "${dir%/}"); done

# 1 and 2: the Qt-free Windows files, compiled and linked.
objects=()
while read -r source; do
  name=${source#"$root/"}
  if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$source"; then
    echo "FAILED: $name includes Qt; *_win.cpp files stay Qt-free (the glue goes into the Qt file)"
    failed=1
    continue
  fi
  object="$out/$(basename "$source" .cpp).o"
  check "compiled $name" "$cxx" "${flags[@]}" -c "$source" -o "$object"
  [ -f "$object" ] && objects+=("$object")
done < <(find "$root/src" -name '*_win.cpp' | sort)
driver="$root/tests/platform/windows_link_driver.cpp"
check "linked ${#objects[@]} Windows object(s) with ${driver#"$root/"} (-ldwmapi -lsetupapi -lcfgmgr32)" \
  "$cxx" "${flags[@]}" "$driver" "${objects[@]}" -ldwmapi -lsetupapi -lcfgmgr32 -o "$out/link-driver.exe"

# 3: the syntax-only pass. Only Qt's own header folders are added, never the Linux
# system include folder, so no Linux header can stand in for a Windows one.
if [ ! -f "$compile_commands" ]; then
  echo "FAILED: $compile_commands not found (build first: scripts/build.sh)"
  failed=1
elif qt_flags=$(pkg-config --cflags Qt6Core Qt6Gui Qt6Qml Qt6Quick Qt6QuickControls2 Qt6Network Qt6Test \
  Qt6QuickTest 2>/dev/null); then
  qt_version=$(pkg-config --modversion Qt6Core)
  qt_includes=()
  for flag in $qt_flags; do
    case $flag in
      -I*/mkspecs/*) ;; # the Linux platform definitions
      -I* | -D*) qt_includes+=("$flag") ;;
    esac
  done
  # What the build generates or takes from elsewhere: moc output (not needed for a
  # syntax check, so empty), and the libserialport header (plain C with Windows branches).
  stubs="$out/extra-includes"
  mkdir -p "$stubs"
  serialport_header=$(pkg-config --variable=includedir libserialport 2>/dev/null)/libserialport.h
  [ -f "$serialport_header" ] && cp "$serialport_header" "$stubs/"
  include_dirs=(-I "$stubs" -I "$root/tests/support")
  # -Wno-attributes: MinGW's GCC objects to Qt's dllimport friend declarations.
  syntax_flags=("${flags[@]}" -Wno-attributes -fsyntax-only "${qt_includes[@]}" "${include_dirs[@]}")
  mapfile -t sources < <(grep -rlE --include='*.cpp' --include='*.h' '\b(Q_OS_WIN|_WIN32)\b' "$root/src" "$root/tests" |
    sed -E 's/\.h$/.cpp/' | grep -v '_win\.cpp$' | sort -u)
  # Each file's own -D definitions from the Linux build, one file of them per source
  # (the program's settings, the test programs' paths, Qt's module macros).
  python3 - "$compile_commands" "$out" "${sources[@]}" <<'PY'
import json, os, shlex, sys
commands, out, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
by_file = {}
for entry in json.load(open(commands)):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    words = entry.get("arguments") or shlex.split(entry["command"])
    by_file.setdefault(path, [w for w in words if w.startswith("-D")])
for i, source in enumerate(sources):
    with open(os.path.join(out, f"defines-{i}"), "w") as f:
        f.write("\n".join(by_file.get(os.path.realpath(source), [])))
PY
  # Side by side, one per core: each file parses Qt's headers on its own (no
  # precompiled header, which would hide an include missing from a Windows branch).
  for i in "${!sources[@]}"; do
    source=${sources[$i]}
    [ -f "$source" ] || continue
    sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+\.moc)".*/\1/p' "$source" |
      while read -r moc; do : >"$stubs/$moc"; done
    (
      status=0
      mapfile -t defines <"$out/defines-$i"
      "$cxx" "${syntax_flags[@]}" "${defines[@]}" "$source" >"$out/syntax-$i.log" 2>&1 || status=$?
      echo "$status" >"$out/syntax-$i.status"
    ) &
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  done
  wait
  for i in "${!sources[@]}"; do
    [ -f "$out/syntax-$i.status" ] || continue
    label="syntax (Qt $qt_version headers) ${sources[$i]#"$root/"}"
    if [ "$(cat "$out/syntax-$i.status")" = 0 ]; then
      echo "ok: $label"
    else
      cat "$out/syntax-$i.log"
      echo "FAILED: $label"
      failed=1
    fi
  done
else
  echo "FAILED: Qt's pkg-config files not found (scripts/install-deps.sh installs them)"
  failed=1
fi

# 4: the resource script, with the version header made from the same template as the build's.
version=$(sed -nE 's/^project\([^)]*VERSION ([0-9]+)\.([0-9]+)\.([0-9]+).*/\1 \2 \3/p' "$root/CMakeLists.txt")
read -r major minor patch <<<"$version"
sed -e "s/@PROJECT_VERSION_MAJOR@/$major/" -e "s/@PROJECT_VERSION_MINOR@/$minor/" \
  -e "s/@PROJECT_VERSION_PATCH@/$patch/" -e "s/@PROJECT_VERSION@/$major.$minor.$patch/" \
  "$root/packaging/windows/tessaro-version.h.in" >"$out/tessaro-version.h"
rc="$root/packaging/windows/tessaro-tools.rc"
check "compiled ${rc#"$root/"} (version $major.$minor.$patch)" \
  "$windres" -I "$root/packaging/windows" -I "$out" -O coff -o "$out/resources.o" "$rc"

exit $failed
