#!/usr/bin/env bash
# Builds the packer's fuzz target natively with clang, libFuzzer and the address and undefined-
# behaviour sanitizers (in build/fuzz), and runs it for the given number of seconds (default 5)
# on the seeds in tests/fuzz/seeds plus the corpus it gathered before.
#
#   bash scripts/fuzz.sh            # the brief run of the test command
#   bash scripts/fuzz.sh 3600       # a long run; findings are written as build/fuzz/crash-*
#
# A finding reproduces with: build/fuzz/packer_fuzz build/fuzz/crash-<hash>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-5}
out=${BUILD_DIR:-$root/build}/fuzz
mkdir -p "$out/corpus"

sources=("$root"/packer/*/*.cpp "$root/tests/fuzz/packer_fuzz.cpp")
binary="$out/packer_fuzz"
stale=0
[ -x "$binary" ] || stale=1
for source in "${sources[@]}" "$root"/packer/*/*.h; do
  [ "$source" -nt "$binary" ] && stale=1
done
if [ "$stale" -eq 1 ]; then
  objects=()
  for source in "${sources[@]}"; do
    object="$out/$(basename "$source" .cpp).o"
    clang++ -std=c++17 -O1 -g -fsanitize=fuzzer-no-link,address,undefined \
      -fno-sanitize-recover=undefined -I "$root/packer" -c "$source" -o "$object" &
    objects+=("$object")
    # Two compilers at a time: the machine is shared.
    while [ "$(jobs -r | wc -l)" -ge 2 ]; do wait -n; done
  done
  wait
  clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" -o "$binary"
fi

echo "fuzz: running the packer's readers for $seconds s"
"$binary" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=0 -dict="$root/tests/fuzz/packer.dict" -artifact_prefix="$out/" \
  "$out/corpus" "$root/tests/fuzz/seeds" \
  2>"$out/last-run.log" || {
  tail -n 40 "$out/last-run.log"
  echo "fuzz: a finding, written to $out/crash-* (see $out/last-run.log)"
  exit 1
}
tail -n 1 "$out/last-run.log"
