#!/usr/bin/env bash
# Fuzzes the code that holds no <windows.h> (the remap and the bounded text
# helpers), built natively with clang, libFuzzer and ASan/UBSan.
#
#   bash scripts/fuzz.sh [SECONDS] [--grow]   fuzz each target SECONDS (default 20)
#
# Each target runs on a copy of its committed corpus in fuzz/corpus/<target>,
# so a run leaves the tree as it was; --grow merges the inputs that reached
# new code back into the committed corpus. Exits non-zero on any crash, leak,
# sanitizer report or failed check; the input that caused it is kept under
# the build folder (FUZZ_BUILD_DIR, default build-fuzz). The remap's speed is
# one of scripts/bench.sh's figures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
grow=0
targets=(fuzz_remap fuzz_text)

usage() { echo "usage: bash scripts/fuzz.sh [SECONDS] [--grow]   (seconds for each target, from 1; default 20)"; }
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --grow) grow=1 ;;
    # libFuzzer reads a time of 0 as no limit at all.
    [1-9]*[!0-9]*|[!1-9]*|'') usage >&2; exit 2 ;;
    *) seconds=$1 ;;
  esac
  shift
done

if ! command -v clang++ >/dev/null 2>&1 ||
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  bash "$here/install-deps.sh"
fi

mkdir -p "$build"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 ||
  { cat "$build/build.log" >&2; exit 1; }

scratch=$(mktemp -d /tmp/stedlite-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"
# The inputs of a corpus folder (libFuzzer names them by their hash).
count_files() { find "$1" -maxdepth 1 -type f | wc -l; }
failed=0
for t in "${targets[@]}"; do
  seeds="$root/fuzz/corpus/$t"
  work="$scratch/$t"
  mkdir -p "$work"
  cp "$seeds"/* "$work"/
  before=$(count_files "$work")
  log="$build/$t.log"
  start=$(date +%s)
  rc=0
  # Inputs stay under 1 KB: the fields are 300 bytes, the remap is per byte.
  "$build/$t" -max_total_time="$seconds" -max_len=1024 -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$work" >"$log" 2>&1 || rc=$?
  took=$(( $(date +%s) - start ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  after=$(count_files "$work")
  if [ "$rc" -ne 0 ]; then
    failed=1
    echo "FAIL $t: exit $rc after ${took} s, ${runs:-?} runs; log $log" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -10 >&2 || true
    continue
  fi
  echo "fuzz $t: ${runs:-?} runs in ${took} s, corpus $before -> $after inputs, no crash"
  if [ "$grow" = 1 ]; then
    # Edges only, not hit counts: keeps the committed corpus small.
    "$build/$t" -merge=1 -use_counters=0 -max_len=1024 "$seeds" "$work" >"$build/$t.merge.log" 2>&1
    echo "  corpus $seeds now holds $(count_files "$seeds") inputs"
  fi
done
exit "$failed"
