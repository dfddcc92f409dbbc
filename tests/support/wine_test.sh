#!/usr/bin/env bash
# Gives each Wine test its own prefix and its own X display, so that CTest
# runs any number of them at once: no two test programs share a registry, a
# foreground window or a clipboard. Every Wine test's CTest command goes
# through this script (stedlite_test() in tests/CMakeLists.txt).
#
#   wine_test.sh template DIR                     a template prefix at DIR
#   wine_test.sh run TEMPLATE COMMAND [ARG...]    COMMAND in a copy of it
#
# The template is made once per CTest run (the fixture wine_prefix); each
# run copies it into a new /tmp folder (hard links, far quicker than making a
# prefix), starts a private Xvfb display and the prefix's server and
# services, runs COMMAND there and removes it all again, COMMAND's exit
# status being its own.
set -euo pipefail
usage() { echo "usage: wine_test.sh template DIR  |  run TEMPLATE COMMAND [ARGUMENT...]"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if ! { [ "${1-}" = template ] && [ $# -eq 2 ]; } && ! { [ "${1-}" = run ] && [ $# -ge 3 ]; }; then
  usage >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine-env.sh
source "$here/../../scripts/wine-env.sh"

case "$1" in
template)
  dir=$2
  rm -rf "$dir"
  # No display: nothing is shown, and the prefix's desktop is started later
  # on each copy's own display.
  (unset DISPLAY; make_prefix "$dir")
  seal_template "$dir"
  ;;
run)
  template=$2
  shift 2
  trap stop_scratch_session EXIT
  # A test killed at its time-out still removes its prefix and display.
  trap 'exit 143' TERM
  trap 'exit 130' INT
  new_scratch test
  copy_prefix "$template" "$WINEPREFIX"
  start_session
  status=0
  "$@" || status=$?
  exit $status
  ;;
esac
