#!/usr/bin/env bash
# Builds everything and runs every test: the Windows tests through CTest under
# Wine in a throwaway prefix, on a private Xvfb display this script starts and
# stops itself. Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
source "$here/wine-env.sh"

configure_and_build

trap stop_scratch_session EXIT
start_scratch_session test

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 900 -j "$jobs" "$@"
