#!/usr/bin/env bash
# Builds Stedlite.exe and starts it under Wine.
# With WINEPREFIX set, it runs in that prefix unchanged. Without it, it uses
# the project's own sandbox prefix (.sandbox/prefix), with a sample FS98 and
# FS95 installation, so that the user's own ~/.wine is never touched.
# Before it starts the program it says which prefix it runs in and which
# simulator folders that prefix's registry names.
#
#   [WINEPREFIX=DIR] bash scripts/run.sh      (as your own user, never as root)
set -euo pipefail
usage() { echo "usage: [WINEPREFIX=DIR] bash scripts/run.sh   (no arguments; without WINEPREFIX, the sandbox prefix)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
[ $# -eq 0 ] || { usage >&2; exit 2; }
# Wine has no privilege boundary: run as root, the program could do all root
# can, and root would own the prefix's files. Refused before anything is done.
if [ "$(id -u)" -eq 0 ]; then
  echo "run.sh does not start Wine as root: the program would run with root's rights." >&2
  echo "Run it as your own user, without sudo:  bash scripts/run.sh" >&2
  echo "It asks for sudo itself, only to install missing packages. On a machine" >&2
  echo "with only root, make a user first (adduser NAME) and run it as that user." >&2
  exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "There is no X display (DISPLAY is not set): Stedlite needs one to show its window." >&2
  echo "Run it from a desktop session, or over ssh -X from one: a virtual display" >&2
  echo "(xvfb-run) is seen by nobody, so the program could not be used there." >&2
  exit 1
fi

# reg_text KEY VALUE: the value's data as the program's 32-bit view of the
# registry holds it, or nothing.
reg_text() {
  wine reg query "HKLM\\$1" /v "$2" /reg:32 </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 \{4\}REG_[A-Z_]* \{4\}//p" | head -1 || true
}

# found LABEL KEY VALUE: one line on what the prefix says of that simulator.
found() {
  local folder unix
  folder=$(reg_text "$2" "$3")
  if [ -z "$folder" ]; then
    echo "  $1: not found (no \"$3\" under HKLM\\$2)"
    return
  fi
  unix=$(winepath -u "$folder" 2>/dev/null || true)
  if [ -n "$unix" ] && [ -d "$unix" ]; then
    echo "  $1: $folder  ($unix)"
  else
    echo "  $1: $folder  (no such folder in this prefix)"
  fi
}

report_prefix() {
  echo "Wine prefix: $WINEPREFIX ($1)"
  found FS98 'SOFTWARE\Microsoft\Microsoft Games\Flight Simulator\6.1' Path
  found FS95 'SOFTWARE\Microsoft\Games\Flight Simulator\6.0' InstallDir
}

configure_and_build --target Stedlite
exe="$BUILD_DIR/Stedlite.exe"

if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$REPO/.sandbox/prefix"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the sandbox prefix $WINEPREFIX ..."
    make_prefix "$WINEPREFIX"
  fi
  seed_sample_install "$exe"
  report_prefix "the project's sandbox, with a sample FS98 and FS95"
  # Wine starts the program in the folder it is launched from.
  cd "$SAMPLE_APP_DIR"
  exec wine Stedlite.exe
fi

# Wine would make a new prefix there: that cannot hold the user's simulator.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "There is no Wine prefix at $WINEPREFIX (no system.reg): set WINEPREFIX to" >&2
  echo "the prefix the simulator was installed in, or unset it for the sandbox." >&2
  exit 1
fi
report_prefix "from WINEPREFIX, used as it is"
cd "$(dirname "$exe")"
exec wine "$exe"
