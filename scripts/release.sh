#!/usr/bin/env bash
# Makes the release archive dist/Stedlite-<version>.zip from a clean tree:
# the committed sources of REV (default HEAD) are exported into a fresh
# folder and built there in a fresh build folder (Release, the program only),
# so nothing uncommitted or left over in ./build can slip in. Prints the
# archive's path and SHA-256.
#
#   bash scripts/release.sh [REV]
#
# DIST_DIR sets where the archive goes (default dist/). RELEASE_WORK, when
# set, is an empty folder to export and build in, kept afterwards; otherwise a
# temporary one is used and removed.
set -euo pipefail
usage() { echo "usage: bash scripts/release.sh [REV]   (the commit to release; default HEAD)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
  -*) usage >&2; exit 2 ;;
esac
[ $# -le 1 ] || { usage >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
rev=${1:-HEAD}
dist=${DIST_DIR:-$repo/dist}

# The revision first: nothing is installed for a wrong one.
commit=$(git -C "$repo" rev-parse --verify --quiet "$rev^{commit}") ||
  { echo "release.sh: $rev is not a commit" >&2; exit 1; }
bash "$here/install-deps.sh"

if [ -n "${RELEASE_WORK:-}" ]; then
  work=$RELEASE_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/stedlite-release.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
src="$work/src"
build="$work/build"
rm -rf "$src" "$build"
mkdir -p "$src"
git -C "$repo" archive --format=tar "$commit" | tar -x -C "$src"

cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DSTEDLITE_TESTS=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" --target Stedlite >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; exit 1; }

# Every entry is dated with the commit, so the archive depends on it alone.
epoch=$(git -C "$repo" log -1 --format=%ct "$commit")
zip=$(python3 "$src/release/pack.py" "$src" "$build" "$dist" "$epoch")
echo "$zip"
echo "SHA-256 $(sha256sum "$zip" | cut -d' ' -f1)"
