#!/usr/bin/env bash
# Speed figures, each as a ratio against a bare baseline measured in the same
# run (interleaved repetitions; median and minimum): the conversion run and
# the restore against the bare file calls they need, start-up against a bare
# window exe, adding names against listing them, the remap against memcpy,
# and the exe's size against the bare exe's. Under Wine in a throwaway
# prefix; every converted and restored byte is checked before a time counts.
#
#     bash scripts/bench.sh [REPS]      (default 7)
set -euo pipefail

usage() { echo "usage: bash scripts/bench.sh [REPS]   (repetitions of each figure, a whole number from 1; default 7)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -gt 1 ] || { [ $# -eq 1 ] && ! [[ "$1" =~ ^[1-9][0-9]*$ ]]; }; then
  usage >&2
  exit 2
fi
reps=${1:-7}
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

build="$REPO/build-bench"
mkdir -p "$build"
cmake -S "$REPO" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DSTEDLITE_TESTS=OFF -DSTEDLITE_BENCH=ON \
      >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" >"$build.build.log" 2>&1 || { tail -40 "$build.build.log"; exit 1; }
native="$build/remap_speed_native"
g++ -O3 -DNDEBUG -std=c++17 -I"$REPO/textures" -o "$native" \
    "$REPO/bench/remap_speed.cpp" "$REPO/textures/remap.cpp"

trap stop_scratch_session EXIT
start_scratch_session bench
seed_sample_install "$build/Stedlite.exe"
c="$WINEPREFIX/drive_c"
mkdir -p "$c/bench"
cp "$build"/bench/{bench_ui,bench_start,bare_window,remap_speed}.exe "$c/bench/"

# bench_ui prints the table's header first.
(cd "$c/bench" && wine bench_ui.exe 'C:\bench\work' "$reps" 300,3000 300,3000 3000)
(cd "$c/bench" && wine bench_start.exe $((reps * 3)) 'C:\Stedlite\Stedlite.exe' Flicker \
   'C:\bench\bare_window.exe' BareWindow)
"$native" native $((reps * 2))
(cd "$c/bench" && wine remap_speed.exe "i686, Wine" $((reps * 2)))
ours=$(stat -c %s "$build/Stedlite.exe")
bare=$(stat -c %s "$build/bench/bare_window.exe")
awk -v o="$ours" -v b="$bare" 'BEGIN { printf "%-50s %21s %21s %7.2f\n", "exe size, stripped (bytes)", o, b, o / b }'
