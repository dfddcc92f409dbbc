#!/usr/bin/env bash
# Builds everything and runs every test: the Windows tests through CTest under
# Wine in a throwaway prefix, on a private Xvfb display this script starts and
# stops itself. Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
source "$here/wine-env.sh"

configure_and_build

scratch=$(mktemp -d /tmp/stedlite-test.XXXXXX)
export WINEPREFIX="$scratch/prefix"
XVFB_PID=
cleanup() {
  WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

make_prefix "$WINEPREFIX"
# The display first: the prefix's desktop process binds to the display it
# starts with.
start_xvfb
wineserver -p
# Start the prefix's services now, with their output going nowhere: started
# by the first test they would hold CTest's output pipe open after it ends.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 900 -j "$jobs" "$@"
