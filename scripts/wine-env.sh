# Sourced by the scripts: the project's own Wine prefix under the build folder, never ~/.wine.
BUILD_DIR=${BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installers, no desktop menu entries: nothing that waits for a person.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Makes a fresh prefix and starts a persistent wineserver with Wine's services already running,
# so that each test program starts in a fraction of a second and ctest never waits on them.
wine_prefix_start() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

wine_prefix_stop() {
  wineserver -k >/dev/null 2>&1 || true
}
