#!/usr/bin/env bash
# Compiles the Windows-only code that needs no Qt with Debian's MinGW cross compiler, so
# that it at least builds without a Windows machine: every src/**/*_win.cpp that
# includes no Qt header (itself or through our own headers it includes) is compiled to
# an object, and the program's resource script (icon, version details) with windres.
# Windows files that use Qt are listed and left to a real Windows build.
#
# Usage: scripts/check-windows-code.sh [--install]
#   --install  installs g++-mingw-w64-x86-64 first when it is missing (root or sudo)
# Exit status: 0 everything compiled, 1 something failed, 77 no cross compiler (skipped).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres

if [ "${1:-}" = "--install" ] && ! command -v "$cxx" >/dev/null; then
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

# Does FILE include a Qt header, directly or through one of our own headers?
declare -A seen=()
uses_qt() {
  local file=$1 include candidate
  [ -n "${seen[$file]:-}" ] && return 1
  seen[$file]=1
  grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" && return 0
  while read -r include; do
    for candidate in "$root/src/$include" "$(dirname "$file")/$include"; do
      if [ -f "$candidate" ] && uses_qt "$candidate"; then
        return 0
      fi
    done
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
  return 1
}

failed=0
compiled=0
# The same definitions a Qt build on Windows gives every file.
flags=(-std=c++20 -Wall -Wextra -DUNICODE -D_UNICODE -I "$root/src")
while read -r source; do
  name=${source#"$root/"}
  seen=()
  if uses_qt "$source"; then
    echo "left to a Windows build (uses Qt): $name"
    continue
  fi
  if "$cxx" "${flags[@]}" -c "$source" -o "$out/$(basename "$source" .cpp).o"; then
    echo "compiled: $name"
    compiled=$((compiled + 1))
  else
    echo "FAILED: $name"
    failed=1
  fi
done < <(find "$root/src" -name '*_win.cpp' | sort)
[ "$compiled" -gt 0 ] || echo "no Qt-free Windows source file yet"

# The version comes from the top CMakeLists.txt, as the real build passes it.
version=$(sed -nE 's/^project\([^)]*VERSION ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' "$root/CMakeLists.txt")
IFS=. read -r major minor patch <<<"$version"
rc="$root/packaging/windows/tessaro-tools.rc"
if "$windres" -I "$root/packaging/windows" -DTESSARO_VERSION_MAJOR="$major" -DTESSARO_VERSION_MINOR="$minor" \
  -DTESSARO_VERSION_PATCH="$patch" -DTESSARO_VERSION_TEXT="\\\"$version\\\"" -O coff -o "$out/resources.o" "$rc"; then
  echo "compiled: ${rc#"$root/"} (version $version)"
else
  echo "FAILED: ${rc#"$root/"}"
  failed=1
fi

exit $failed
