# Sourced by the scripts: the project's own Wine prefix under the build folder, never ~/.wine.
BUILD_DIR=${BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
wine_fonts=/usr/share/wine/fonts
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
  # Wine draws the caption's buttons with the Marlett font, but a new prefix gets only Wine's
  # bitmap fonts: without it the buttons show as the letters "0 1 r". Its programs load every
  # font of the prefix's Fonts folder; the font comes from Wine's own (fonts-wine).
  if [ -e "$wine_fonts/marlett.ttf" ]; then
    cp "$wine_fonts/marlett.ttf" "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

# A fresh prefix with a bare persistent wineserver, for the benchmarks: Wine's background services
# (started with the prefix) slow every file deletion several times over, and a bare server
# measures the programs and the file system, not them.
wine_prefix_start_bare() {
  wine_prefix_start
  wineserver -k
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1
}

wine_prefix_stop() {
  wineserver -k >/dev/null 2>&1 || true
}
