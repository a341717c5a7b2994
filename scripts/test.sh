#!/usr/bin/env bash
# Sets up, builds and runs every test: the packer's native tests and a brief fuzz run, then all
# Windows test programs under Wine (in a fresh prefix of the project's own) on a virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -z "${VELMAR_UNDER_XVFB:-}" ]; then
  bash scripts/setup.sh
  bash scripts/build.sh
  # Windows that tests create need a display: run the tests under a virtual one.
  exec env VELMAR_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    bash "$0" "$@"
fi

source scripts/wine-env.sh
status=0
ctest --test-dir "$BUILD_DIR/native" --output-on-failure || status=1
# A few seconds of fuzzing for each of the packer's and the uninstaller's readers (about a minute;
# scripts/fuzz.sh runs them for longer).
bash scripts/fuzz.sh 12 || status=1

# The prefix is made right before the Windows tests: Wine ends its desktop process once no
# program has used the desktop for a moment, and the one that a test would then start anew
# inherits that test's output, which ctest waits on until the prefix stops.
trap wine_prefix_stop EXIT
start=$(date +%s)
wine_prefix_start
# No window manager runs on the virtual display. Windows that Wine leaves to a window manager
# would each wait two seconds for it when they close; unmanaged ones close at once.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
echo "test: wine prefix ready in $(( $(date +%s) - start )) s"
# A test program that fails is run once more, and counts as failed only when it fails again:
# Wine's X11 driver now and then ends a program that makes and destroys windows quickly with an
# X error of its own ("BadWindow" for an X_UnmapWindow), which no code of the program causes.
# ctest's output keeps both runs.
ctest --test-dir "$BUILD_DIR/win" --output-on-failure --timeout 300 -j "$(nproc)" \
  --repeat until-pass:2 "$@" || status=1
wine_prefix_stop
# A tiny instance of each benchmark (each in a prefix of its own), so that they keep working; they
# fail only when they cannot run, never on a figure.
if [ $# -eq 0 ]; then
  bash benchmarks/uninstall_cost.sh --scales 0.01 --pairs 1 || status=1
  bash benchmarks/uninstall_cost.sh start --pairs 1 || status=1
  bash benchmarks/uninstall_cost.sh preview --scales 0.01 --pairs 1 || status=1
  bash benchmarks/pass_growth.sh 0.01 || status=1
fi
exit $status
