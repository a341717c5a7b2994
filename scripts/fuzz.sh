#!/usr/bin/env bash
# Builds the fuzz targets natively with clang, libFuzzer and the address and undefined-behaviour
# sanitizers (in build/fuzz) and runs each of them: the packer's readers (packer_fuzz) and each
# reader of the uninstaller (uninstaller_*_fuzz, over the stand-in for Windows in tests/fuzz),
# on the seeds in tests/fuzz/seeds, those that tests/fuzz/seed_writer.cpp writes from the
# packer's samples and the tests' fixtures, and the corpus each gathered before. Two run at a
# time: the machine is shared.
#
#   bash scripts/fuzz.sh                     # 5 s per target: the test command's brief run
#   bash scripts/fuzz.sh 3600                # an hour per target
#   bash scripts/fuzz.sh --runs 10000000     # ten million inputs per target
#   bash scripts/fuzz.sh 60 registry_walk    # only the targets named (packer, registry_file,
#                                            # uninstall_info, message_table, section_lines,
#                                            # registry_walk, template_reader, images, wininit,
#                                            # command_line)
#   bash scripts/fuzz.sh --build             # builds the targets and writes the seeds only
#
# Findings are written as build/fuzz/<target>/crash-*; one reproduces with
# build/fuzz/<binary> build/fuzz/<target>/crash-<hash>. Each run's log is
# build/fuzz/<target>/last-run.log; its last line gives the number of runs and the corpus size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
limit=(-max_total_time="${1:-5}")
build_only=0
if [ "${1:-}" = "--build" ]; then
  build_only=1
  shift
elif [ "${1:-}" = "--runs" ]; then
  limit=(-runs="$2")
  shift 2
elif [ $# -gt 0 ]; then
  shift
fi
build=${BUILD_DIR:-$root/build}
out=$build/fuzz
mkdir -p "$out/objects"

all_targets=(packer registry_file uninstall_info message_table section_lines registry_walk
             template_reader images wininit command_line)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

flags=(-std=c++17 -O1 -g -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined)
# The uninstaller's readers, with the Win32 headers of the stand-in in front of the system's.
uninstaller_sources=(
  foundation/byte_string.cpp foundation/global_block.cpp foundation/pointer_list.cpp
  foundation/file_utils.cpp foundation/path_set.cpp
  info/uninstall_info.cpp info/section_lines.cpp info/message_table.cpp
  engine/registry_walk.cpp engine/registry_removal.cpp engine/removal_state.cpp
  engine/run_log.cpp engine/restart_deletion.cpp engine/command_line.cpp
  engine/system_changes.cpp
  window/template_reader.cpp window/dialog_template.cpp window/control_creation.cpp
  window/images.cpp)
support_sources=(win32_stand_in.cpp uninstaller/program_stand_in.cpp uninstaller/fuzz_support.cpp)

# Compiles a source into build/fuzz/objects/<name>.o when the object is older than the source
# or any header it may include; two compilers at a time.
compile() {
  local source=$1 object=$2
  shift 2
  local stale=0 header
  [ -f "$object" ] || stale=1
  if [ "$stale" -eq 0 ]; then
    for header in "$source" "${watched[@]}"; do
      if [ "$header" -nt "$object" ]; then stale=1; break; fi
    done
  fi
  [ "$stale" -eq 1 ] || return 0
  rm -f "$object"
  local own_flags=("${flags[@]}")
  # The stand-in for Windows is no part of what is fuzzed: no coverage feedback from it.
  [ "$(basename "$source")" = win32_stand_in.cpp ] && own_flags=("${flags[@]/fuzzer-no-link,/}")
  clang++ "${own_flags[@]}" "$@" -c "$source" -o "$object" &
  while [ "$(jobs -r | wc -l)" -ge 2 ]; do wait -n; done
}

link_if_stale() {
  local binary=$1
  shift
  local object
  for object in "$@"; do
    if [ ! -x "$binary" ] || [ "$object" -nt "$binary" ]; then
      clang++ -fsanitize=fuzzer,address,undefined "$@" -o "$binary"
      return
    fi
  done
}

# The packer's targets: its readers, and the registry files that describe reads.
mapfile -t watched < <(ls "$root"/packer/*/*.h "$root"/format/*.h)
packer_objects=()
for source in "$root"/packer/*/*.cpp; do
  object="$out/objects/packer-$(basename "$source" .cpp).o"
  compile "$source" "$object" -I "$root/packer" -I "$root"
  packer_objects+=("$object")
done
for target in packer registry_file; do
  compile "$root/tests/fuzz/${target}_fuzz.cpp" "$out/objects/target-$target.o" -I "$root/packer" \
    -I "$root"
done

# The uninstaller's targets.
mapfile -t watched < <(ls "$root"/uninstaller/*/*.h "$root"/format/*.h "$root"/tests/fuzz/*.h \
                          "$root"/tests/fuzz/win32/*.h "$root"/tests/fuzz/uninstaller/*.h)
uninstaller_flags=(-I "$root/tests/fuzz/win32" -I "$root/uninstaller" -I "$root"
                   -I "$root/tests/fuzz" -Wall -Wextra -Wno-unused-parameter)
common_objects=()
for source in "${uninstaller_sources[@]}"; do
  object="$out/objects/uninstaller-$(echo "$source" | tr / -).o"
  compile "$root/uninstaller/$source" "$object" "${uninstaller_flags[@]}"
  common_objects+=("$object")
done
for source in "${support_sources[@]}"; do
  object="$out/objects/fuzz-$(basename "$source" .cpp).o"
  compile "$root/tests/fuzz/$source" "$object" "${uninstaller_flags[@]}"
  common_objects+=("$object")
done
for target in "${all_targets[@]}"; do
  [ "$target" = packer ] || [ "$target" = registry_file ] && continue
  compile "$root/tests/fuzz/uninstaller/${target}_fuzz.cpp" "$out/objects/target-$target.o" \
    "${uninstaller_flags[@]}"
done
wait

for target in packer registry_file; do
  link_if_stale "$out/${target}_fuzz" "$out/objects/target-$target.o" "${packer_objects[@]}"
done
for target in "${all_targets[@]}"; do
  [ "$target" = packer ] || [ "$target" = registry_file ] && continue
  link_if_stale "$out/uninstaller_${target}_fuzz" "$out/objects/target-$target.o" \
    "${common_objects[@]}"
done

# Seeds from the packer's samples and the tests' fixtures, written by the native build's tool.
seed_writer=$build/native/tests/fuzz_seed_writer
if [ ! -x "$seed_writer" ]; then
  cmake -S "$root/packer" -B "$build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build/native" --target fuzz_seed_writer -j 2 >/dev/null
fi
rm -rf "$out/seeds"
"$seed_writer" "$root" "$out/seeds"
[ "$build_only" -eq 0 ] || exit 0

# Runs one target; returns non-zero on a finding.
run_target() {
  local target=$1 binary dictionary seeds
  if [ "$target" = packer ]; then
    binary=$out/packer_fuzz
    dictionary=$root/tests/fuzz/packer.dict
    seeds=("$root/tests/fuzz/seeds" "$out/seeds/packer")
  elif [ "$target" = registry_file ]; then
    binary=$out/registry_file_fuzz
    dictionary=$root/tests/fuzz/registry_file.dict
    seeds=("$root/tests/fuzz/seeds/registry_file")
  else
    binary=$out/uninstaller_${target}_fuzz
    dictionary=$root/tests/fuzz/uninstaller/uninstaller.dict
    seeds=("$out/seeds/$target")
    [ -d "$root/tests/fuzz/seeds/$target" ] && seeds+=("$root/tests/fuzz/seeds/$target")
  fi
  # Inputs as long as a reader needs: the packer's descriptions and blocks with their window,
  # the Registry section with keys nested 512 deep; 4 KiB for the others, so that the runs stay
  # quick. Allocation stacks of 8 frames: reports still show where, and runs go faster.
  local max_len=4096
  [ "$target" = packer ] && max_len=65536
  [ "$target" = registry_walk ] && max_len=16384
  mkdir -p "$out/$target/corpus"
  ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8} \
  "$binary" "${limit[@]}" -max_len=$max_len -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -dict="$dictionary" -artifact_prefix="$out/$target/" \
    "$out/$target/corpus" "${seeds[@]}" >"$out/$target/last-run.log" 2>&1
}

echo "fuzz: running ${targets[*]} (${limit[*]} each)"
status=0
pids=()
names=()
report() {
  local target=$1 code=$2
  if [ "$code" -ne 0 ]; then
    tail -n 40 "$out/$target/last-run.log"
    echo "fuzz: $target: a finding, written to $out/$target/crash-* (see $out/$target/last-run.log)"
    status=1
  else
    echo "fuzz: $target: $(grep -E '^stat::number_of_executed_units' "$out/$target/last-run.log" |
      awk '{print $2}') runs, corpus $(ls "$out/$target/corpus" | wc -l) inputs"
  fi
}
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
  names+=("$target")
  if [ ${#pids[@]} -ge 2 ]; then
    code=0
    wait "${pids[0]}" || code=$?
    report "${names[0]}" "$code"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  code=0
  wait "${pids[$i]}" || code=$?
  report "${names[$i]}" "$code"
done
exit $status
