#!/usr/bin/env bash
# Runs test programs in Wine prefixes set to report another Windows version
# (win98, winxp, win10) or another display DPI (dpi120, dpi144, dpi192).
#
#   version_matrix.sh prepare DIR SETTING...   a fresh prefix DIR/SETTING each
#   version_matrix.sh run DIR SETTING EXE...   each EXE in DIR/SETTING
#   version_matrix.sh clean DIR
#
# Prepare makes the prefixes with no display, so that it can run beside the
# GUI tests: the prefix's desktop then starts on the display the run is given.
# A DPI is read when the prefix's services start, which is at the run; the
# run tells the test programs which DPI to expect (STEDLITE_EXPECT_DPI), so a
# setting that did not take fails there.
set -euo pipefail
usage() {
  echo "usage: version_matrix.sh prepare DIR SETTING...  |  run DIR SETTING EXE...  |  clean DIR"
  echo "       (SETTING: win98, winxp, win10, dpi120, dpi144 or dpi192)"
}
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
# The fewest arguments each verb takes (clean takes exactly that many).
case "${1-}" in
  prepare) least=3 ;;
  run) least=4 ;;
  clean) least=2 ;;
  *) least= ;;
esac
if [ -z "$least" ] || [ $# -lt "$least" ] || { [ "$1" = clean ] && [ $# -ne 2 ]; }; then
  usage >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-env.sh"
verb=$1
dir=$2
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

case "$verb" in
prepare)
  # Every setting known before anything is removed.
  for v in "$@"; do
    setting_dpi "$v" >/dev/null || expected_ver "$v" >/dev/null
  done
  rm -rf "$dir"
  for v in "$@"; do
    (
      unset DISPLAY
      export WINEPREFIX="$dir/$v"
      make_prefix "$WINEPREFIX"
      if dpi=$(setting_dpi "$v"); then
        set_prefix_dpi "$dpi"
      else
        winecfg /v "$v" >/dev/null 2>&1
        wineserver -w
      fi
    ) &
  done
  wait
  ;;
run)
  v=$1
  shift
  export WINEPREFIX="$dir/$v"
  [ -f "$WINEPREFIX/system.reg" ] || { echo "no prefix $WINEPREFIX (prepare it first)"; exit 1; }
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wineserver -p
  # Services first, with their output going nowhere (see scripts/wine-env.sh).
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  if dpi=$(setting_dpi "$v"); then
    export STEDLITE_EXPECT_DPI=$dpi
    echo "prefix $WINEPREFIX set to $dpi DPI"
  else
    ver=$(wine cmd /c ver </dev/null 2>/dev/null | tr -d '\r' | grep -v '^$' || true)
    want=$(expected_ver "$v")
    echo "prefix $WINEPREFIX reports: $ver"
    [[ "$ver" == *"$want"* ]] || { echo "FAULT: expected Windows $want for $v"; exit 1; }
  fi
  fail=0
  for exe in "$@"; do
    log="$dir/$v-$(basename "$exe" .exe).log"
    if wine "$exe" </dev/null >"$log" 2>&1; then
      echo "$v $(basename "$exe"): $(grep -E '^\[  PASSED  \]' "$log" || echo passed)"
    else
      fail=1
      echo "FAULT: $(basename "$exe") failed under $v:"
      grep -E '^\[  FAILED  \]|Failure|error' "$log" | head -40 || tail -40 "$log"
    fi
  done
  exit $fail
  ;;
clean)
  rm -rf "$dir"
  ;;
esac
