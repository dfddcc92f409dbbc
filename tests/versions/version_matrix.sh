#!/usr/bin/env bash
# Runs test programs in a Wine prefix set to report another Windows version
# (win98, winxp, win10) or another display DPI (dpi120, dpi144, dpi192).
#
#   version_matrix.sh TEMPLATE SETTING EXE...
#
# The prefix is a copy of the template prefix (tests/support/wine_test.sh),
# set before its services start, with a private display of its own: any
# number of these run beside each other and beside the other tests. A DPI
# is read when the prefix's services start; the run tells the test programs
# which DPI to expect (STEDLITE_EXPECT_DPI), so a setting that did not take
# fails there.
set -euo pipefail
usage() {
  echo "usage: version_matrix.sh TEMPLATE SETTING EXE..."
  echo "       (SETTING: win98, winxp, win10, dpi120, dpi144 or dpi192)"
}
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -lt 3 ]; then
  usage >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine-env.sh
source "$here/../../scripts/wine-env.sh"
template=$1
v=$2
shift 2

# What Wine's own "ver" prints for each version setting.
expected_ver() {
  case "$1" in
    win98) echo "4.10." ;;
    winxp) echo "5.1.2600" ;;
    win10) echo "10.0." ;;
    *) echo "unknown version $1" >&2; return 1 ;;
  esac
}

# The DPI a setting dpiNNN stands for.
setting_dpi() {
  case "$1" in
    dpi120|dpi144|dpi192) echo "${1#dpi}" ;;
    *) return 1 ;;
  esac
}

# The setting known before anything is made.
setting_dpi "$v" >/dev/null || expected_ver "$v" >/dev/null || { usage >&2; exit 2; }

trap stop_scratch_session EXIT
trap 'exit 143' TERM
new_scratch "matrix-$v"
copy_prefix "$template" "$WINEPREFIX"
# Set with no display: the prefix's desktop starts on the run's own.
if dpi=$(setting_dpi "$v"); then
  (unset DISPLAY; set_prefix_dpi "$dpi")
  export STEDLITE_EXPECT_DPI=$dpi
else
  (unset DISPLAY; winecfg /v "$v" >/dev/null 2>&1; wineserver -w)
fi
start_session
if [ -n "${dpi:-}" ]; then
  echo "prefix $WINEPREFIX set to $dpi DPI"
else
  ver=$(wine cmd /c ver </dev/null 2>/dev/null | tr -d '\r' | grep -v '^$' || true)
  want=$(expected_ver "$v")
  echo "prefix $WINEPREFIX reports: $ver"
  [[ "$ver" == *"$want"* ]] || { echo "FAULT: expected Windows $want for $v"; exit 1; }
fi
fail=0
for exe in "$@"; do
  log="$SCRATCH/$(basename "$exe" .exe).log"
  if wine "$exe" </dev/null >"$log" 2>&1; then
    echo "$v $(basename "$exe"): $(grep -E '^\[  PASSED  \]' "$log" || echo passed)"
  else
    fail=1
    echo "FAULT: $(basename "$exe") failed under $v:"
    grep -E '^\[  FAILED  \]|Failure|error' "$log" | head -40 || tail -40 "$log"
  fi
done
exit $fail
