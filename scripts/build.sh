#!/usr/bin/env bash
# Builds the Windows deliverables and tests (cross build in build/win) and the packer natively
# (build/native), whose installation carries the Windows build's run-time files
# (cmake --install build/native --prefix PREFIX); BUILD_DIR names another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
build=${BUILD_DIR:-$root/build}

cmake -S . -B "$build/win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/win" -j "$jobs" 2>&1 | grep -E 'size of|^  (section|headers|\.)|warning:|error:|Error [0-9]' || true
cmake --build "$build/win" -j "$jobs" >/dev/null   # fails the script if the build failed

cmake -S packer -B "$build/native" -DCMAKE_BUILD_TYPE=Release -DVELMAR_RUNTIME_DIR="$build/win" >/dev/null
cmake --build "$build/native" -j "$jobs" >/dev/null
