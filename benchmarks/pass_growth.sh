#!/usr/bin/env bash
# How the removal passes grow with their items where their own lists and files could make them
# grow faster than the system calls: 20,000 files that all stay, their Details text, one key with
# 25,000 values (next to a plain loop of RegDeleteValueA), and 1,000 deletions at restart through
# wininit.ini as on Windows 98; each at scales 1, 2 and 4 (benchmarks/pass_growth.cpp). The
# time per item should stay the same from scale to scale. Nothing here fails on a figure.
#
#   bash benchmarks/pass_growth.sh [scale ...]
#
# Uses the build in build/ (run scripts/build.sh first) and a prefix of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
BUILD_DIR=${VELMAR_BENCH_DIR:-$root/build/benchmark}
source scripts/wine-env.sh
trap wine_prefix_stop EXIT
wine_prefix_start_bare
# VELMAR_PASS_GROWTH: the program built from another tree, such as an earlier one.
program=${VELMAR_PASS_GROWTH:-$root/build/win/benchmarks/pass_growth.exe}
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 2 4)
wine "$program" 'C:\growth' --scales "${scales[@]}" </dev/null
# The deletions at restart take the route of Windows 95, 98 and ME: Wine reports Windows 98 to
# this program.
wine reg add 'HKCU\Software\Wine\AppDefaults\pass_growth.exe' /v Version /d win98 /f \
  </dev/null >/dev/null 2>&1
wine "$program" 'C:\growth' --windows98 --scales "${scales[@]}" </dev/null
