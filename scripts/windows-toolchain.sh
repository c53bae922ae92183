#!/usr/bin/env bash
# Makes, once, what a Windows x64 build of the program needs on this Linux machine:
# Qt 6.4.2 for MinGW-w64 (posix threads) with this machine's Qt as the host tools, and the
# libserialport sources that our own CMake compiles (cmake/LibSerialPort.cmake).
#
# Everything lands in one cache folder (printed by --print-dir). Each stage leaves a stamp,
# so a second call does nothing and an interrupted build picks up where it stopped (ninja
# keeps its own progress inside a stage). The finished toolchain carries a stamp naming the
# source digests and this recipe; a cache whose stamp differs is rebuilt.
#
# Usage: scripts/windows-toolchain.sh [--pack FILE | --from FILE | --restore-only | --is-ready | --print-dir]
#   (none)          use the cache; else restore an archive found beside the sources
#                   (tessaro-windows-toolchain*.tar.xz); else build
#   --from FILE     restore the toolchain from an archive written by --pack, never build
#   --pack FILE     write the finished toolchain (building it first if needed) as one archive
#   --restore-only  use the cache or a shared archive, never build; exit 3 when neither is there
#   --is-ready      exit 0 when the cache holds a finished toolchain, 1 otherwise; changes nothing
#   --print-dir     print the cache folder and exit
# Environment:
#   TESSARO_WINDOWS_TOOLCHAIN  the cache folder (default ~/.cache/tessaro-windows-toolchain)
#   TESSARO_WINDOWS_SOURCES    the folder with sources/ and the optional archives
#                              (default ../shared/windows-toolchain beside the project)
#   TESSARO_BUILD_JOBS         parallel compile jobs (default: the cores the machine has)
#   TESSARO_QTBASE_FROM_SOURCE=1  build qtbase from its source archive even when the prebuilt
#                              qtbase archive is there (the result is the same, an hour later)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${TESSARO_WINDOWS_TOOLCHAIN:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaro-windows-toolchain}
shared=${TESSARO_WINDOWS_SOURCES:-$root/../shared/windows-toolchain}
toolchain_file=$root/cmake/mingw-w64-x86_64.cmake
host_qt_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake
qt_version=6.4.2
# Bump when the recipe below changes what is built, so that old caches are rebuilt.
recipe=4

prefix=$cache/qt
serialport_dir=$cache/libserialport
stamps=$cache/stamps
logs=$cache/logs
ready_stamp=$cache/toolchain.stamp

say() { echo "windows-toolchain: $*"; }
die() {
  echo "windows-toolchain: $*" >&2
  exit 1
}

mode=build
archive=""
case "${1:-}" in
  "") ;;
  --pack | --from)
    [ $# -eq 2 ] || die "usage: $0 $1 FILE"
    mode=${1#--}
    archive=$(realpath -m "$2")
    ;;
  --restore-only) mode=restore-only ;;
  --is-ready) mode=is-ready ;;
  --print-dir)
    echo "$cache"
    exit 0
    ;;
  *) die "usage: $0 [--pack FILE | --from FILE | --restore-only | --is-ready | --print-dir]" ;;
esac

# The toolchain's identity: the sources it is built from and this recipe.
toolchain_id() {
  {
    echo "recipe $recipe qt $qt_version"
    cat "$shared/sources/SHA256SUMS"
  } | sha256sum | cut -d' ' -f1
}

# A checkout without the sources beside it (a CI clone elsewhere) can still use the
# cache: the recipe it was made by is noted beside the stamp whenever the sources have
# confirmed the stamp.
recipe_stamp=$cache/toolchain.recipe
is_ready() {
  [ -f "$ready_stamp" ] || return 1
  if [ -f "$shared/sources/SHA256SUMS" ]; then
    [ "$(cat "$ready_stamp")" = "$(toolchain_id)" ] || return 1
    [ "$(cat "$recipe_stamp" 2>/dev/null)" = "$recipe" ] || echo "$recipe" >"$recipe_stamp"
    return 0
  fi
  [ "$(cat "$recipe_stamp" 2>/dev/null)" = "$recipe" ]
}

# Restores an archive written by --pack into the cache, replacing what was there only
# once the archive has unpacked whole.
restore() {
  local file=$1
  [ -f "$file" ] || die "no toolchain archive at $file"
  if [ -f "$file.sha256" ]; then
    (cd "$(dirname "$file")" && sha256sum --quiet -c "$(basename "$file").sha256") ||
      die "$file does not match its digest in $file.sha256"
  fi
  say "restoring $file"
  mkdir -p "$(dirname "$cache")"
  local unpack
  unpack=$(mktemp -d "$cache.unpack.XXXXXX")
  tar -xJf "$file" -C "$unpack" || {
    rm -rf "$unpack"
    die "could not unpack $file"
  }
  [ -f "$unpack/toolchain.stamp" ] && [ -d "$unpack/qt" ] || {
    rm -rf "$unpack"
    die "$file is not a toolchain archive (no toolchain.stamp or qt/)"
  }
  rm -rf "$cache"
  mv "$unpack" "$cache"
  say "restored into $cache"
}

shared_archive() {
  local found
  found=$(find "$shared" -maxdepth 1 -name 'tessaro-windows-toolchain*.tar.xz' 2>/dev/null | sort | tail -n1)
  [ -n "$found" ] && echo "$found"
}

pack() {
  local file=$1
  mkdir -p "$(dirname "$file")"
  say "packing $cache into $file"
  tar -C "$cache" -cf - toolchain.stamp qt libserialport | xz -T2 -6 >"$file.partial"
  mv "$file.partial" "$file"
  (cd "$(dirname "$file")" && sha256sum "$(basename "$file")" >"$(basename "$file").sha256")
  say "wrote $file ($(du -h "$file" | cut -f1))"
}

# --- the build -----------------------------------------------------------------------

check_tools() {
  local missing=()
  for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres \
    cmake ninja xz sha256sum; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ -x /usr/lib/qt6/libexec/qsb ] || [ -x /usr/lib/qt6/bin/qsb ] || missing+=("qsb (qt6-shadertools-dev)")
  [ ${#missing[@]} -eq 0 ] ||
    die "missing: ${missing[*]} (scripts/install-deps.sh --windows installs them)"
}

check_digests() {
  [ -f "$shared/sources/SHA256SUMS" ] || die "no sources at $shared/sources (SHA256SUMS missing)"
  # The list names itself too (with the digest of an empty file, as it was while being
  # written); that line says nothing about the archives and is left out.
  (cd "$shared/sources" && grep -v ' SHA256SUMS$' SHA256SUMS | sha256sum --quiet -c -) ||
    die "the source archives in $shared/sources do not match SHA256SUMS"
  if [ -f "$shared/qtbase-$qt_version-mingw-w64-posix.tar.xz" ]; then
    (cd "$shared" && sha256sum --quiet -c qtbase.SHA256SUMS) ||
      die "$shared/qtbase-$qt_version-mingw-w64-posix.tar.xz does not match qtbase.SHA256SUMS"
  fi
}

# unpack ARCHIVE: unpacks a source archive into $cache/src once; prints its top folder.
unpack() {
  local archive=$1 top
  top=$(tar -tJf "$archive" | head -n1 | cut -d/ -f1)
  if [ ! -f "$cache/src/$top.unpacked" ]; then
    rm -rf "${cache:?}/src/$top"
    mkdir -p "$cache/src"
    tar -xJf "$archive" -C "$cache/src"
    touch "$cache/src/$top.unpacked"
  fi
  echo "$cache/src/$top"
}

# build_module NAME SOURCE_DIR CMAKE_ARGS...: configures (once), builds and installs one Qt
# module into the prefix, at low priority so that the machine stays usable meanwhile.
build_module() {
  local name=$1 source=$2
  shift 2
  [ -f "$stamps/$name" ] && return 0
  local build=$cache/build/$name
  mkdir -p "$build" "$logs"
  say "building $name (log: $logs/$name.log)"
  {
    # (set -e does not reach into a group that is followed by ||, hence the &&.)
    { [ -f "$build/build.ninja" ] ||
      cmake -G Ninja -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_qt_cmake_dir" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@"; } &&
      nice -n 19 ninja -C "$build" -j"${TESSARO_BUILD_JOBS:-$(nproc)}" &&
      ninja -C "$build" install
  } >>"$logs/$name.log" 2>&1 || die "$name failed; the end of $logs/$name.log says why"
  touch "$stamps/$name"
  say "$name done"
}

build_qtbase() {
  [ -f "$stamps/qtbase" ] && return 0
  local prebuilt=$shared/qtbase-$qt_version-mingw-w64-posix.tar.xz
  if [ -f "$prebuilt" ] && [ "${TESSARO_QTBASE_FROM_SOURCE:-0}" != 1 ]; then
    # The same qtbase as the command below builds, installed once for the prefix
    # /opt/qt-win; Qt's CMake files are relocatable, so it serves from the cache as well.
    say "qtbase: restoring the prebuilt $prebuilt"
    rm -rf "$prefix" "$cache/qt-win"
    tar -xJf "$prebuilt" -C "$cache"
    mv "$cache/qt-win" "$prefix"
    touch "$stamps/qtbase"
    return 0
  fi
  local source
  source=$(unpack "$shared/sources/qt6-base_${qt_version}+dfsg.orig.tar.xz")
  # The dfsg archive has no src/3rdparty/wintab, hence no tablet events. Only what the
  # program uses is built: no widgets, SQL, D-Bus or OpenSSL (Schannel is the TLS backend).
  build_module qtbase "$source" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_sql=OFF -DFEATURE_widgets=OFF -DFEATURE_dbus=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop \
    -DFEATURE_icu=OFF -DFEATURE_vulkan=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_tabletevent=OFF
}

# Modules on top of qtbase are configured through Qt's own toolchain file, which finds the
# qtbase in the prefix and chain-loads the MinGW one.
qt_module_args() {
  echo "-DCMAKE_TOOLCHAIN_FILE=$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
  echo "-DQT_CHAINLOAD_TOOLCHAIN_FILE=$toolchain_file"
}

build_qtshadertools() {
  local source
  source=$(unpack "$shared/sources/qt6-shadertools_${qt_version}.orig.tar.xz")
  mapfile -t args < <(qt_module_args)
  build_module qtshadertools "$source" "${args[@]}"
}

# Qt 6.4 builds every Controls style, the dialogs and the labs modules whatever the
# features say; the program loads none of them, and they are a third of the build.
trim_qtdeclarative() {
  local source=$1
  sed -i -E '/^[[:space:]]*add_subdirectory\((quickdialogs2|quicknativestyle|quickcontrolstestutils|labs)\)/d' \
    "$source/src/CMakeLists.txt"
  sed -i -E '/^[[:space:]]*add_subdirectory\((fusion|imagine|universal|windows)\)/d' \
    "$source/src/quickcontrols2/CMakeLists.txt"
}

build_qtdeclarative() {
  local source
  source=$(unpack "$shared/sources/qtdeclarative-everywhere-src-${qt_version}.tar.xz")
  trim_qtdeclarative "$source"
  # -O1 instead of Qt's -O2 for GCC: this Qt serves checks under Wine, and its largest
  # module builds in two thirds of the time (the prebuilt qtbase keeps -O2).
  sed -i 's/set(QT_CFLAGS_OPTIMIZE "-O2")/set(QT_CFLAGS_OPTIMIZE "-O1")/' \
    "$prefix/lib/cmake/Qt6/QtCompilerOptimization.cmake"
  mapfile -t args < <(qt_module_args)
  # Qml, Quick, Layouts, QuickTest and Controls with the Material style (and Basic, its
  # fallback); particles and the QML debugger are left out as well. (The development
  # libraries stay: qmllint's plugins need them.)
  build_module qtdeclarative "$source" "${args[@]}" \
    -DFEATURE_qml_debug=OFF -DFEATURE_qml_profiler=OFF -DFEATURE_qml_preview=OFF \
    -DFEATURE_qml_xmllistmodel=OFF -DFEATURE_quick_particles=OFF \
    -DFEATURE_quick_designer=OFF -DFEATURE_quickcontrols2_fusion=OFF -DFEATURE_quickcontrols2_imagine=OFF \
    -DFEATURE_quickcontrols2_universal=OFF -DFEATURE_quickcontrols2_windows=OFF \
    -DFEATURE_quickcontrols2_macos=OFF -DFEATURE_quickcontrols2_ios=OFF
}

# libserialport is compiled by the program's own CMake from a named source folder
# (LIBSERIALPORT_SOURCE_DIR), on Windows and here alike; the toolchain only holds it.
prepare_libserialport() {
  [ -f "$stamps/libserialport" ] && return 0
  local source
  source=$(unpack "$shared/sources/libserialport-0.1.2-21b3dfe.tar.xz")
  rm -rf "$serialport_dir"
  cp -a "$source" "$serialport_dir"
  touch "$stamps/libserialport"
}

build() {
  check_tools
  check_digests
  mkdir -p "$stamps"
  local started=$SECONDS
  build_qtbase
  build_qtshadertools
  build_qtdeclarative
  prepare_libserialport
  toolchain_id >"$ready_stamp"
  echo "$recipe" >"$recipe_stamp"
  # Sources and intermediate builds are only needed to resume; the prefix is what counts.
  rm -rf "${cache:?}/src" "${cache:?}/build"
  say "ready in $cache ($((SECONDS - started)) s this call; $(du -sh "$prefix" | cut -f1) of Qt)"
}

case $mode in
  is-ready)
    is_ready
    exit
    ;;
  from)
    restore "$archive"
    is_ready || die "the restored toolchain was made from other sources or another recipe"
    ;;
  restore-only)
    if ! is_ready; then
      found=$(shared_archive) || {
        say "no toolchain in $cache and no archive in $shared"
        exit 3
      }
      restore "$found"
      is_ready || die "$found was made from other sources or another recipe"
    fi
    ;;
  build | pack)
    if ! is_ready; then
      if found=$(shared_archive); then
        restore "$found"
      fi
      is_ready || build
    fi
    [ "$mode" = pack ] && pack "$archive"
    ;;
esac
say "toolchain ready: $cache"
