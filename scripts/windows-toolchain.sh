#!/usr/bin/env bash
# Makes, once, what a Windows x64 build of the program needs on this Linux machine, from
# Debian 13's source packages with Debian's patches applied (security fixes included):
#   host-qt/        Qt 6.8.2 for this machine: the host tools a cross build of Qt 6.8 needs
#                   (moc, rcc, qsb, qmlcachegen, ...), and a Qt that the Linux suite can run
#                   against (scripts/check-qt68.sh)
#   qt/             Qt 6.8.2 for Windows x64, built with MinGW-w64 (posix threads)
#   mingw-w64/      Debian 13's MinGW-w64 headers and runtime (12.0.0), which Qt 6.8 needs and
#                   Debian 12's 10.0.0 lacks; kept here and handed to the cross compiler by
#                   cmake/mingw-w64-x86_64.cmake, so that the system's own stay as they are
#   libserialport/  the libserialport sources that our own CMake compiles (cmake/LibSerialPort.cmake)
#
# The source packages come from Debian 13's suite through apt with a state folder and
# sources list of this script's own, naming the mirror that the machine's apt sources name
# (read at run time); nothing of the machine's apt set-up changes. Every file is checked
# against scripts/windows-toolchain.sha256 before use.
#
# Everything lands in one cache folder (printed by --print-dir). Each stage leaves a stamp,
# so a second call does nothing and an interrupted build picks up where it stopped (ninja
# keeps its own progress inside a stage). The finished toolchain carries a stamp naming the
# source digests and this recipe; a cache whose stamp differs is rebuilt.
#
# Usage: scripts/windows-toolchain.sh [--pack FILE | --from FILE | --restore-only | --is-ready | --print-dir]
#   (none)          use the cache; else restore an archive found beside the sources
#                   (tessaro-windows-toolchain-6.8.2*.tar.xz); else build
#   --from FILE     restore the toolchain from an archive written by --pack, never build
#   --pack FILE     write the finished toolchain (building it first if needed) as one archive
#   --restore-only  use the cache or a shared archive, never build; exit 3 when neither is there
#   --is-ready      exit 0 when the cache holds a finished toolchain, 1 otherwise; changes nothing
#   --print-dir     print the cache folder and exit
# Environment:
#   TESSARO_WINDOWS_TOOLCHAIN  the cache folder (default ~/.cache/tessaro-windows-toolchain-6.8.2)
#   TESSARO_WINDOWS_SOURCES    the folder with the optional archives written by --pack
#                              (default ../shared/windows-toolchain beside the project)
#   TESSARO_BUILD_JOBS         parallel compile jobs (default: the cores the machine has)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
qt_version=6.8.2
cache=${TESSARO_WINDOWS_TOOLCHAIN:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaro-windows-toolchain-$qt_version}
shared=${TESSARO_WINDOWS_SOURCES:-$root/../shared/windows-toolchain}
toolchain_file=$root/cmake/mingw-w64-x86_64.cmake
digests=$root/scripts/windows-toolchain.sha256
# Bump when the recipe below changes what is built, so that old caches are rebuilt.
recipe=7

# Debian 13's packages, at the versions the digests are for.
debian_suite=trixie
source_packages=(qt6-base=6.8.2+dfsg-9+deb13u2 qt6-shadertools=6.8.2-3 qt6-declarative=6.8.2+dfsg-7
  libserialport=0.1.2-1)
binary_packages=(mingw-w64-x86-64-dev=12.0.0-5 mingw-w64-common=12.0.0-5)

prefix=$cache/qt
host_prefix=$cache/host-qt
mingw_dir=$cache/mingw-w64
serialport_dir=$cache/libserialport
downloads=$cache/downloads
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
    cat "$digests"
  } | sha256sum | cut -d' ' -f1
}

is_ready() {
  [ -f "$ready_stamp" ] && [ "$(cat "$ready_stamp")" = "$(toolchain_id)" ]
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
  [ -f "$unpack/toolchain.stamp" ] && [ -d "$unpack/qt" ] && [ -d "$unpack/host-qt" ] || {
    rm -rf "$unpack"
    die "$file is not a Qt $qt_version toolchain archive (no toolchain.stamp, qt/ or host-qt/)"
  }
  rm -rf "$cache"
  mv "$unpack" "$cache"
  say "restored into $cache"
}

# Only an archive of this Qt version is a candidate; the older toolchains' archives
# beside it are left to the checkouts that use them.
shared_archive() {
  local found
  found=$(find "$shared" -maxdepth 1 -name "tessaro-windows-toolchain-$qt_version*.tar.xz" 2>/dev/null |
    sort | tail -n1)
  [ -n "$found" ] && echo "$found"
}

pack() {
  local file=$1
  mkdir -p "$(dirname "$file")"
  say "packing $cache into $file"
  tar -C "$cache" -cf - toolchain.stamp qt host-qt mingw-w64 libserialport | xz -T2 -6 >"$file.partial"
  mv "$file.partial" "$file"
  (cd "$(dirname "$file")" && sha256sum "$(basename "$file")" >"$(basename "$file").sha256")
  say "wrote $file ($(du -h "$file" | cut -f1))"
}

# --- the sources ----------------------------------------------------------------------

check_tools() {
  local missing=()
  for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres \
    cmake ninja xz sha256sum apt-get dpkg-source dpkg-deb gcc g++ pkg-config; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  # The host Qt's xcb platform and accessibility bridge.
  pkg-config --exists atspi-2 xkbcommon-x11 xcb-cursor xcb-icccm xcb-image xcb-keysyms xcb-randr xcb-renderutil \
    xcb-shape xcb-xinput x11-xcb || missing+=("the xcb development files")
  [ ${#missing[@]} -eq 0 ] ||
    die "missing: ${missing[*]} (scripts/install-deps.sh --windows installs them)"
}

# mirror_uri SECURITY: the first Debian mirror that the machine's apt sources name, for the
# main archive (SECURITY=0) or the security archive (SECURITY=1). Both the one-line and the
# deb822 form are read.
mirror_uri() {
  local security=$1
  local files=()
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && files+=("$file")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v security="$security" '
      function wanted(suites,    n, i, parts) {
        n = split(suites, parts, /[[:space:]]+/)
        for (i = 1; i <= n; i++) {
          if (parts[i] == "") continue
          if (security == 1 && parts[i] ~ /-security$/) return 1
          if (security == 0 && parts[i] !~ /-/) return 1
        }
        return 0
      }
      function flush() {
        if (!found && uris != "" && suites != "" && types ~ /deb/ && wanted(suites)) {
          split(uris, u, /[[:space:]]+/); print u[1]; found = 1; exit
        }
        uris = ""; suites = ""; types = ""
      }
      /^[[:space:]]*#/ { next }
      /^deb(-src)?[[:space:]]/ {
        line = $0; sub(/\[[^]]*\]/, "", line); n = split(line, f, /[[:space:]]+/)
        if (wanted(f[3]) && f[2] ~ /debian/) { print f[2]; found = 1; exit }
        next
      }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { flush(); types = $0; sub(/^Types:[[:space:]]*/, "", types) }
      /^URIs:/ { uris = $0; sub(/^URIs:[[:space:]]*/, "", uris) }
      /^Suites:/ { suites = $0; sub(/^Suites:[[:space:]]*/, "", suites) }
      END { flush() }' "${files[@]}"
}

# Every file named in the digest list, from Debian 13's suite. apt runs with a state
# folder, cache and sources list of its own, so the machine's apt set-up is not touched.
fetch_sources() {
  [ -f "$digests" ] || die "no digest list at $digests"
  mkdir -p "$downloads"
  if (cd "$downloads" && sha256sum --quiet -c "$digests" >/dev/null 2>&1); then
    return 0
  fi
  local mirror security apt_dir
  mirror=$(mirror_uri 0)
  security=$(mirror_uri 1)
  [ -n "$mirror" ] || die "the machine's apt sources name no Debian mirror"
  apt_dir=$cache/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/etc/preferences.d"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  {
    for type in deb deb-src; do
      echo "$type [signed-by=$keyring] $mirror $debian_suite main"
      echo "$type [signed-by=$keyring] $mirror $debian_suite-updates main"
      [ -z "$security" ] || echo "$type [signed-by=$keyring] $security $debian_suite-security main"
    done
  } >"$apt_dir/etc/sources.list"
  local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/etc/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
    -o "Dir::Etc::Preferences=/nonexistent" -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
    -o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::status=/dev/null"
    -o "Dir::Cache=$apt_dir" -o "Dir::Cache::Archives=$apt_dir/archives" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root -o "APT::Architecture=amd64" -o "APT::Get::Only-Source=true")
  say "reading Debian 13's package lists ($debian_suite) from the machine's mirror"
  apt-get "${apt_options[@]}" -qq update >>"$logs/apt.log" 2>&1 || die "apt-get update failed; see $logs/apt.log"
  (
    cd "$downloads"
    for package in "${source_packages[@]}"; do
      say "downloading the source package $package"
      apt-get "${apt_options[@]}" -qq source --download-only "$package" >>"$logs/apt.log" 2>&1 ||
        die "could not download the source package $package; see $logs/apt.log"
    done
    for package in "${binary_packages[@]}"; do
      say "downloading $package"
      apt-get "${apt_options[@]}" -o APT::Get::Only-Source=false -qq download "$package" >>"$logs/apt.log" 2>&1 ||
        die "could not download $package; see $logs/apt.log"
    done
  )
  (cd "$downloads" && sha256sum --quiet -c "$digests") ||
    die "the files downloaded into $downloads do not match $digests"
}

# unpack_source PACKAGE: unpacks a Debian source package with its patch series applied
# (once); prints its folder.
unpack_source() {
  local package=$1 dsc
  dsc=$(cd "$downloads" && ls "${package}"_*.dsc)
  local top=$cache/src/${dsc%.dsc}
  if [ ! -f "$top.unpacked" ]; then
    rm -rf "$top"
    mkdir -p "$cache/src"
    dpkg-source --no-check -x "$downloads/$dsc" "$top" >>"$logs/unpack.log" 2>&1 ||
      die "could not unpack $dsc; see $logs/unpack.log"
    touch "$top.unpacked"
  fi
  echo "$top"
}

# Debian 13's MinGW-w64 headers and runtime, unpacked into the toolchain's own folder.
prepare_mingw_headers() {
  [ -f "$stamps/mingw-w64" ] && return 0
  local unpack=$cache/mingw-w64.unpack
  rm -rf "$unpack" "$mingw_dir"
  mkdir -p "$unpack"
  for deb in "$downloads"/mingw-w64-common_*.deb "$downloads"/mingw-w64-x86-64-dev_*.deb; do
    dpkg-deb -x "$deb" "$unpack"
  done
  # The headers are links into the shared part (/usr/share/mingw-w64); they are made
  # plain files so that the folder stands on its own wherever it is restored.
  mkdir -p "$mingw_dir"
  cp -rL "$unpack/usr/x86_64-w64-mingw32/include" "$mingw_dir/include"
  cp -rL "$unpack/usr/x86_64-w64-mingw32/lib" "$mingw_dir/lib"
  rm -rf "$unpack"
  touch "$stamps/mingw-w64"
}

# --- the build -----------------------------------------------------------------------

# build_module NAME SOURCE_DIR CMAKE_ARGS...: configures (once), builds and installs one Qt
# module, at low priority so that the machine stays usable meanwhile.
build_module() {
  local name=$1 source=$2
  shift 2
  [ -f "$stamps/$name" ] && return 0
  local build=$cache/build/$name
  mkdir -p "$build" "$logs"
  say "building $name (log: $logs/$name.log)"
  local started=$SECONDS
  {
    # (set -e does not reach into a group that is followed by ||, hence the &&.)
    { [ -f "$build/build.ninja" ] ||
      cmake -G Ninja -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@"; } &&
      nice -n 19 ninja -C "$build" -j"${TESSARO_BUILD_JOBS:-$(nproc)}" &&
      ninja -C "$build" install
  } >>"$logs/$name.log" 2>&1 || die "$name failed; the end of $logs/$name.log says why"
  touch "$stamps/$name"
  say "$name done in $((SECONDS - started)) s"
}

# The host and the Windows Qt agree on what the program uses: no widgets, SQL or print
# support; the third-party libraries Qt carries rather than the system's.
common_qtbase_args=(-DBUILD_SHARED_LIBS=ON -DFEATURE_sql=OFF -DFEATURE_widgets=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_icu=OFF -DFEATURE_vulkan=OFF)

# For this machine: the tools, and the platforms the Linux suite runs on (offscreen, and
# xcb with OpenGL under Xvfb). D-Bus is there because the program's Linux build uses it,
# and the accessibility bridge (AT-SPI, over D-Bus) because the screen reader test reads
# the window through it.
build_host_qtbase() {
  local source
  source=$(unpack_source qt6-base)
  build_module host-qtbase "$source" -DCMAKE_INSTALL_PREFIX="$host_prefix" "${common_qtbase_args[@]}" \
    -DFEATURE_dbus=ON -DFEATURE_dbus_linked=OFF -DFEATURE_opengl=ON -DFEATURE_openssl=ON \
    -DFEATURE_openssl_linked=OFF -DFEATURE_fontconfig=ON -DFEATURE_xcb=ON -DFEATURE_xcb_xlib=ON \
    -DFEATURE_xkbcommon_x11=ON -DFEATURE_accessibility_atspi_bridge=ON
}

host_module_args() {
  echo "-DCMAKE_INSTALL_PREFIX=$host_prefix"
  echo "-DCMAKE_PREFIX_PATH=$host_prefix"
}

build_windows_qtbase() {
  local source
  source=$(unpack_source qt6-base)
  # The dfsg archive has no src/3rdparty/wintab, hence no tablet events. OpenSSL stays
  # out: Schannel is the TLS backend. GCC 12's MinGW back end stops with an internal
  # error on -fstack-clash-protection (in i386_pe_seh_unwind_emit), hence that switch.
  build_module qtbase "$source" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DTESSARO_MINGW_W64_DIR="$mingw_dir" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH="$host_prefix" -DQT_HOST_PATH_CMAKE_DIR="$host_prefix/lib/cmake" \
    "${common_qtbase_args[@]}" -DFEATURE_dbus=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_opengl=ON -DINPUT_opengl=desktop -DFEATURE_system_zlib=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_stack_clash_protection=OFF
}

# Modules on top of the Windows qtbase are configured through Qt's own toolchain file,
# which finds the qtbase in the prefix and the host tools, and chain-loads the MinGW one.
windows_module_args() {
  echo "-DCMAKE_TOOLCHAIN_FILE=$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
  echo "-DQT_CHAINLOAD_TOOLCHAIN_FILE=$toolchain_file"
  echo "-DTESSARO_MINGW_W64_DIR=$mingw_dir"
  echo "-DQT_HOST_PATH=$host_prefix"
  echo "-DQT_HOST_PATH_CMAKE_DIR=$host_prefix/lib/cmake"
  echo "-DCMAKE_INSTALL_PREFIX=$prefix"
}

# Qml, Quick, Layouts, QuickTest and Controls with the Material style (and Basic, its
# fallback): the program loads no other style, nor the dialogs or the labs modules, and
# they are a third of the build. Particles and the QML debugger are left out as well.
# (The development libraries stay: qmllint's plugins need them.)
trim_qtdeclarative() {
  local source=$1
  sed -i -E '/^[[:space:]]*add_subdirectory\((quickdialogs|quickdialogs2|quicknativestyle|quickcontrolstestutils|labs)\)/d' \
    "$source/src/CMakeLists.txt"
  sed -i -E '/^[[:space:]]*add_subdirectory\((fusion|imagine|universal|windows|fluentwinui3)\)/d' \
    "$source/src/quickcontrols/CMakeLists.txt"
}
declarative_args=(-DFEATURE_qml_debug=OFF -DFEATURE_qml_profiler=OFF -DFEATURE_qml_preview=OFF
  -DFEATURE_qml_xmllistmodel=OFF -DFEATURE_quick_particles=OFF -DFEATURE_quick_designer=OFF
  -DFEATURE_quickcontrols2_fusion=OFF -DFEATURE_quickcontrols2_imagine=OFF -DFEATURE_quickcontrols2_universal=OFF
  -DFEATURE_quickcontrols2_windows=OFF -DFEATURE_quickcontrols2_fluentwinui3=OFF
  -DFEATURE_quickcontrols2_macos=OFF -DFEATURE_quickcontrols2_ios=OFF)

build_qtshadertools() {
  local source
  source=$(unpack_source qt6-shadertools)
  mapfile -t args < <(host_module_args)
  build_module host-qtshadertools "$source" "${args[@]}"
  mapfile -t args < <(windows_module_args)
  build_module qtshadertools "$source" "${args[@]}"
}

build_qtdeclarative() {
  local source
  source=$(unpack_source qt6-declarative)
  [ -f "$source.trimmed" ] || {
    trim_qtdeclarative "$source"
    touch "$source.trimmed"
  }
  mapfile -t args < <(host_module_args)
  build_module host-qtdeclarative "$source" "${args[@]}" "${declarative_args[@]}"
  # -O1 instead of Qt's -O2 for GCC: this Qt serves checks under Wine, and its largest
  # module builds in two thirds of the time (qtbase keeps -O2).
  sed -i 's/set(QT_CFLAGS_OPTIMIZE "-O2")/set(QT_CFLAGS_OPTIMIZE "-O1")/' \
    "$prefix/lib/cmake/Qt6/QtCompilerOptimization.cmake"
  mapfile -t args < <(windows_module_args)
  build_module qtdeclarative "$source" "${args[@]}" "${declarative_args[@]}"
}

# libserialport is compiled by the program's own CMake from a named source folder
# (LIBSERIALPORT_SOURCE_DIR), on Windows and here alike; the toolchain only holds it.
prepare_libserialport() {
  [ -f "$stamps/libserialport" ] && return 0
  local source
  source=$(unpack_source libserialport)
  rm -rf "$serialport_dir"
  cp -a "$source" "$serialport_dir"
  rm -rf "$serialport_dir/debian" "$serialport_dir/.pc"
  touch "$stamps/libserialport"
}

build() {
  check_tools
  mkdir -p "$stamps" "$logs"
  local started=$SECONDS
  fetch_sources
  prepare_mingw_headers
  build_host_qtbase
  build_windows_qtbase
  build_qtshadertools
  build_qtdeclarative
  prepare_libserialport
  toolchain_id >"$ready_stamp"
  # Sources, downloads and intermediate builds are only needed to resume; the prefixes
  # are what counts.
  rm -rf "${cache:?}/src" "${cache:?}/build" "${cache:?}/apt" "${cache:?}/downloads"
  say "ready in $cache ($((SECONDS - started)) s this call; $(du -sh "$host_prefix" | cut -f1) of host Qt," \
    "$(du -sh "$prefix" | cut -f1) of Windows Qt)"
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
