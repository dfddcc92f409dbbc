#!/usr/bin/env bash
# The release archive, made twice by scripts/release.sh from two clones in two
# folders a few seconds apart: both archives must be the same bytes, and the
# first must hold what it should (tests/release/check_archive.py), its exe
# being the release build's and the test build's own.
#
#   release_test.sh SOURCE_DIR TEST_BUILD_EXE
#
# The sources are the working tree's: uncommitted changes to tracked files
# are taken in through a stash commit that no branch or stash list records.
set -euo pipefail
usage() { echo "usage: release_test.sh SOURCE_DIR TEST_BUILD_EXE"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 2 ] || [ ! -d "$1" ] || [ ! -f "$2" ]; then
  usage >&2
  exit 2
fi
repo=$1
test_exe=$2
here=$(cd "$(dirname "$0")" && pwd)

rev=$(git -C "$repo" -c user.name=stedlite-test -c user.email=stedlite-test@localhost \
      stash create)
rev=${rev:-$(git -C "$repo" rev-parse HEAD)}

tmp=$(mktemp -d /tmp/stedlite-release-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# release_from DIR: a clone in DIR/Stedlite, its archive made into DIR/dist.
release_from() {
  local dir=$1
  git clone -q --no-checkout "$repo" "$dir/Stedlite"
  git -C "$dir/Stedlite" checkout -q --detach "$rev"
  DIST_DIR="$dir/dist" RELEASE_WORK="$dir/work" bash "$dir/Stedlite/scripts/release.sh" "$rev" \
    >"$dir/release.log" 2>&1 || { cat "$dir/release.log"; return 1; }
  cat "$dir/release.log"
}

one="$tmp/one"
two="$tmp/second clone/somewhere deeper"
release_from "$one"
# Other times for the second: files checked out and built later.
sleep 2
release_from "$two"

zip1=$(ls "$one"/dist/*.zip)
zip2=$(ls "$two"/dist/*.zip)
fail=0
if ! cmp -s "$zip1" "$zip2"; then
  echo "FAULT: the two archives differ"
  python3 - "$zip1" "$zip2" <<'PY' || true
import sys, zipfile
a, b = (zipfile.ZipFile(p) for p in sys.argv[1:])
for ia, ib in zip(a.infolist(), b.infolist()):
    same = a.read(ia) == b.read(ib)
    print("  %-12s %-12s data %s, date %s / %s" % (ia.filename, ib.filename,
          "same" if same else "DIFFERS", ia.date_time, ib.date_time))
PY
  fail=1
fi
python3 "$here/check_archive.py" "$zip1" "$one/Stedlite" "$one/work/build/Stedlite.exe" "$test_exe" ||
  fail=1
exit $fail
