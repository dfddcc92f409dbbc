#!/usr/bin/env bash
# The release archive, made twice by scripts/release.sh from two clones in two
# folders a few seconds apart: both archives must be the same bytes, and the
# first must hold what it should (tests/release/check_archive.py), its exe
# being the release build's and the test build's own. A third, from a clone
# whose version's four parts all differ, and the first must each be named
# from resources/version.h as read here.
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

# release_from DIR [PARTS]: a clone in DIR/Stedlite, its archive made into
# DIR/dist; with PARTS ("4, 3, 2, 1") the clone's version is set to them first
# and committed there.
release_from() {
  local dir=$1 parts=${2-} at=$rev
  git clone -q --no-checkout "$repo" "$dir/Stedlite"
  git -C "$dir/Stedlite" checkout -q --detach "$rev"
  if [ -n "$parts" ]; then
    sed -i "s/^\(#define[[:space:]]\{1,\}STEDLITE_VERSION_BIN[[:space:]]\{1,\}\).*/\1$parts/" \
      "$dir/Stedlite/resources/version.h"
    git -C "$dir/Stedlite" -c user.name=stedlite-test -c user.email=stedlite-test@localhost \
      commit -q -a -m "Version $parts"
    at=$(git -C "$dir/Stedlite" rev-parse HEAD)
  fi
  DIST_DIR="$dir/dist" RELEASE_WORK="$dir/work" bash "$dir/Stedlite/scripts/release.sh" "$at" \
    >"$dir/release.log" 2>&1 || { cat "$dir/release.log"; return 1; }
  cat "$dir/release.log"
}

# The archive's name as resources/version.h gives it, read here on its own:
# a fault in the release's reader must not hide behind the same fault here.
named_for() {
  local parts
  parts=$(sed -n 's/^#define[[:space:]]\{1,\}STEDLITE_VERSION_BIN[[:space:]]\{1,\}\([0-9]\{1,\}\)[[:space:]]*,[[:space:]]*\([0-9]\{1,\}\)[[:space:]]*,[[:space:]]*\([0-9]\{1,\}\)[[:space:]]*,[[:space:]]*\([0-9]\{1,\}\)[[:space:]]*$/\1.\2.\3.\4/p' \
          "$1/resources/version.h")
  [ -n "$parts" ] || { echo "FAULT: no version in $1/resources/version.h" >&2; return 1; }
  echo "Stedlite-$parts.zip"
}

# check_name ZIP SRC: the archive named from its sources' version.
check_name() {
  local want
  want=$(named_for "$2") || return 1
  [ "$(basename "$1")" = "$want" ] && return 0
  echo "FAULT: archive $(basename "$1") is not named $want"
  return 1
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
check_name "$zip1" "$one/Stedlite" || fail=1

# A version whose four parts all differ, so that parts taken in another
# order give another name.
three="$tmp/three"
release_from "$three" "4, 3, 2, 1"
zip3=$(ls "$three"/dist/*.zip)
check_name "$zip3" "$three/Stedlite" || fail=1
[ "$(named_for "$three/Stedlite")" = "Stedlite-4.3.2.1.zip" ] ||
  { echo "FAULT: the third clone's version was not set to 4, 3, 2, 1"; fail=1; }
exit $fail
