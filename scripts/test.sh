#!/usr/bin/env bash
# Builds everything and runs every test through CTest, side by side, as many
# at once as the machine has cores: each Windows test under Wine in a
# throwaway prefix and on a private Xvfb display of its own
# (tests/support/wine_test.sh). Exits non-zero on any failure.
#
#   bash scripts/test.sh [CTEST_OPTION...]    e.g. -R app_tests
set -euo pipefail

usage() { echo "usage: bash scripts/test.sh [CTEST_OPTION...]   (e.g. -R app_tests; options go to CTest)"; }
for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
  esac
done
# CTest ignores a word it does not know and would run every test, not what
# was meant: the first argument must be an option.
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  usage >&2
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
source "$here/wine-env.sh"

configure_and_build

cd "$BUILD_DIR"
ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@"
