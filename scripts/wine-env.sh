# Sourced by the Windows checks: runs Windows programs under Debian's Wine in a private
# prefix that nothing else shares, so that a developer's own Wine setup plays no part.

# wine_prepare PREFIX QT_PREFIX BUILD_DIR: makes (once) and enters the prefix, reporting
# Windows 10, which Qt 6 requires, and puts Qt's, libserialport's and the MinGW runtime's
# DLLs on the Windows PATH of every program started in it.
wine_prepare() {
  local prefix=$1 qt=$2 build=$3
  export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINELOADER=/usr/lib/wine/wine64
  WINE=/usr/lib/wine/wine64
  WINESERVER=/usr/lib/wine/wineserver64
  local runtime
  runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
  # The threads library of the MinGW-w64 release the build linked against: the
  # toolchain's own (beside its Qt), else the system's.
  local winpthread=$qt/../mingw-w64/lib
  [ -f "$winpthread/libwinpthread-1.dll" ] ||
    winpthread=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
  winpthread=$(realpath "$winpthread")
  export WINEPATH="Z:$qt/bin;Z:$build/libserialport;Z:$runtime;Z:$winpthread"
  if [ ! -f "$prefix/.tessaro-ready" ]; then
    rm -rf "$prefix"
    mkdir -p "$prefix"
    echo "wine: making the prefix $prefix"
    "$WINE" wineboot -i >/dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$prefix/.tessaro-ready"
  fi
  # One server for the whole run: each program starts faster when it is already there.
  # The first program also starts Wine's own services, which stay as long as the server
  # does and keep the standard handles they were started with: started here, with none
  # of the caller's, they never hold a test's output pipe open after the test has ended.
  # A server left by an earlier, interrupted check of this prefix is ended first.
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -p
  "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
}

wine_stop() {
  "$WINESERVER" -k 2>/dev/null || true
}
