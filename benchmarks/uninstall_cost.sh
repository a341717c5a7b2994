#!/usr/bin/env bash
# What a large uninstallation costs next to the plain system calls it makes. Lays out a large
# installation (scale 1: 20,000 files in 2,001 folders, 200 shared files, 5,002 keys with 10,000
# values under HKCU and HKLM) in a prefix of its own and times, alternately, the uninstaller's
# silent run and benchmarks/plain_loop.cpp making the same calls from a list worked out
# beforehand; the state is laid out again, untimed, before every run. Prints wall and processor
# times (the program's and the wineserver's) with their ratios, the growth from scale to scale,
# and the peak resident memory against that of a one-file block.
#
#   bash benchmarks/uninstall_cost.sh [--scales 1 2 4] [--pairs 5] [--cpu N]
#   bash benchmarks/uninstall_cost.sh calls [--items 100]
#   bash benchmarks/uninstall_cost.sh start [--pairs 20]
#   bash benchmarks/uninstall_cost.sh preview [--scales 1 2 4] [--pairs 3]
#   bash benchmarks/uninstall_cost.sh window [--scales 1 2 4] [--pairs 3]
#   bash benchmarks/uninstall_cost.sh worst [--scales 1 2 4] [--pairs 3] [--kinds held keys ...]
#
# "calls" counts, from Wine's relay trace, the system calls made from the program's own module
# per file, folder, shared file, key and value, for both programs. "start" times, alternately, the
# packed form (VelmarUninstaller.packed.exe), whose code is stored compressed, and the shipped
# file as linked on a one-file block: what unpacking the code at start-up costs. "preview" times,
# alternately, the /PREVIEW of the installation (with its log) and its silent run, beside a
# silent run with its log. "window" times, alternately, the interactive run of the installation
# with the sample's window, answered by benchmarks/window_robot.cpp, and its silent run, and
# prints the longest wait of a message and of a repaint while the passes ran. "worst" times the
# installations where most of the work fails or stays (files held, keys and folders that stay,
# shared files still counted, backups) against the plain loop, per item and from scale to
# scale, and the Details dialog of thousands of lines. Nothing here fails on a figure.
# Uses the build in build/ (run scripts/build.sh first).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command=time
case "${1:-}" in
  calls | time | start | preview | window | worst)
    command=$1
    shift
    ;;
esac
# The window needs a display: a virtual one where none is given, on the processor of the robot
# (the measured programs are put on the one after it).
cpu=${VELMAR_BENCH_CPU:-$(( $(nproc) - 1 ))}
if { [ "$command" = window ] || [ "$command" = worst ]; } && [ -z "${VELMAR_UNDER_XVFB:-}" ]; then
  exec env VELMAR_UNDER_XVFB=1 VELMAR_BENCH_CPU="$cpu" taskset -c $(( cpu > 0 ? cpu - 1 : 0 )) \
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" "$command" "$@"
fi
BUILD_DIR=${VELMAR_BENCH_DIR:-$root/build/benchmark}
source scripts/wine-env.sh
trap wine_prefix_stop EXIT
wine_prefix_start_bare
# No window manager runs on the virtual display: unmanaged windows close at once.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
work="$BUILD_DIR/uninstall_cost"
rm -rf "$work"
mkdir -p "$work"
python3 benchmarks/uninstall_cost.py "$command" --work "$work" --cpu "$cpu" "$@"
