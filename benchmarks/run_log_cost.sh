#!/usr/bin/env bash
# What the run log costs: a silent run over a large installation (FILES files in one folder,
# default 5000), once without and once with "/LOG=", each timed over the same fresh layout.
# Uses the build in build/ (run scripts/build.sh first) and a prefix of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
count=${FILES:-5000}
BUILD_DIR="$root/build/benchmark"
source scripts/wine-env.sh
trap wine_prefix_stop EXIT
wine_prefix_start_bare

app_unix="$WINEPREFIX/drive_c/Bench App"
description="$BUILD_DIR/large.json"
{
  echo '{"application": "Bench App", "files": ['
  for ((i = 0; i < count; i++)); do
    [ $i -gt 0 ] && echo ','
    printf '"C:\\\\Bench App\\\\file%05d.dat"' "$i"
  done
  echo '], "directories": ["C:\\\\Bench App"]}'
} > "$description"

run() {
  rm -rf "$app_unix"
  mkdir -p "$app_unix"
  (cd "$app_unix" && for ((i = 0; i < count; i++)); do printf x > "$(printf 'file%05d.dat' "$i")"; done)
  build/native/velmar-pack pack "$description" build/win/uninstaller/VelmarUninstaller.exe \
    "$app_unix/uninstall.exe" >/dev/null
  local start end
  start=$(date +%s%N)
  wine 'C:\Bench App\uninstall.exe' /SILENT "$@" </dev/null || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

without=$(run)
with=$(run '/LOG=C:\bench.log')
without_again=$(run)
echo "files: $count"
echo "silent run without a log: ${without} ms, ${without_again} ms"
echo "silent run with a log:    ${with} ms ($(wc -l < "$WINEPREFIX/drive_c/bench.log") lines, $(wc -c < "$WINEPREFIX/drive_c/bench.log") bytes)"
