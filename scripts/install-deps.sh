#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Usage: scripts/install-deps.sh [--windows]
# Safe to run again: apt skips what is already there, and the package-list
# refresh is skipped when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-shadertools-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qttest
  qml6-module-qtcore
  libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libserialport-dev
  fonts-roboto fonts-material-design-icons-iconfont
  openssl python3 ccache dbus-daemon librsvg2-bin desktop-file-utils
  xvfb xauth libgl1-mesa-dri x11-apps x11-utils curl
  # The screen reader test's AT-SPI buses and client.
  at-spi2-core python3-pyatspi
  # Compiles the Windows-only files (check_windows_code), so every test run checks them.
  g++-mingw-w64-x86-64
)

# --windows adds what the Windows checks need: the MinGW compilers with posix threads
# (Qt's std::thread), Wine to run the programs, NSIS for the installer and osslsigncode to
# sign it, and a text face for the Windows tests' offscreen platform and the installer
# check's prefix, which find no system fonts under Wine.
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis
    osslsigncode imagemagick xz-utils fonts-dejavu-core
    # scripts/windows-toolchain.sh: Debian 13's source packages, unpacked with their patches
    # (dpkg-dev), and its host Qt's xcb platform and accessibility bridge (AT-SPI), on which
    # the Linux suite runs against it.
    dpkg-dev libx11-xcb-dev libxcb1-dev libxcb-cursor-dev libxcb-glx0-dev libxcb-icccm4-dev libxcb-image0-dev
    libxcb-keysyms1-dev libxcb-randr0-dev libxcb-render-util0-dev libxcb-shape0-dev libxcb-shm0-dev
    libxcb-sync-dev libxcb-util-dev libxcb-xfixes0-dev libxcb-xinput-dev libxcb-xkb-dev libxkbcommon-x11-dev
    libatspi2.0-dev)
fi

missing=()
# npm fetches the Ubuntu Mono face at build time; keep whatever node the machine already has.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
