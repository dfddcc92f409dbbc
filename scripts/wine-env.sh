# shellcheck shell=bash
# Shared by the build, run and test scripts: sourced, not run. It sets no
# shell options (no set -euo pipefail): it takes those of the script that
# sources it, which all set them.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  usage="usage: source scripts/wine-env.sh   (from another bash script; it is not run by itself)"
  case "${1-}" in
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
fi

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$REPO/build}

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko install prompts in a fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

configure_and_build() {
  # Targets to build may be given; default all.
  cmake -S "$REPO" -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >"$BUILD_DIR.configure.log" 2>&1 \
    || { cat "$BUILD_DIR.configure.log"; return 1; }
  cmake --build "$BUILD_DIR" -j "$(nproc)" "$@"
}

# make_prefix DIR: a 32-bit prefix that draws its own captions (no window
# manager is needed) and has fonts for the dialogs.
make_prefix() {
  local prefix=$1
  mkdir -p "$prefix"
  WINEARCH=win32 WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1
  mkdir -p "$prefix/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
  WINEPREFIX="$prefix" wineserver -w
}

# set_prefix_dpi DPI: the display DPI of the current WINEPREFIX (96 is the
# default; 120, 144 and 192 are 125, 150 and 200 %). Wine reads it when the
# prefix's services start, so set it before they do; it returns with the
# prefix's server ended.
set_prefix_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' \
             'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  done
  wineserver -w
}

# start_xvfb: starts a private X server on a free display; sets DISPLAY and XVFB_PID.
start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local num
  read -r num <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
}

# seed_sample_install: a sample FS98 (C:\FS98) and FS95 (C:\FS95) in the
# current WINEPREFIX, their registry entries, and Stedlite.exe (given as $1)
# copied to C:\Stedlite, from where it is to be started.
seed_sample_install() {
  local c="$WINEPREFIX/drive_c"
  python3 "$REPO/scripts/make_sample.py" "$c/FS98"
  python3 "$REPO/scripts/make_sample.py" "$c/FS95"
  wine reg add 'HKLM\SOFTWARE\Microsoft\Microsoft Games\Flight Simulator\6.1' \
    /v Path /t REG_SZ /d 'C:\FS98' /f >/dev/null 2>&1
  wine reg add 'HKLM\SOFTWARE\Microsoft\Games\Flight Simulator\6.0' \
    /v InstallDir /t REG_SZ /d 'C:\FS95' /f >/dev/null 2>&1
  mkdir -p "$c/Stedlite"
  cp "$1" "$c/Stedlite/Stedlite.exe"
  # shellcheck disable=SC2034  # read by the scripts that source this one
  SAMPLE_APP_DIR="$c/Stedlite"
}

# new_scratch NAME: a new /tmp folder (SCRATCH) for a throwaway prefix,
# WINEPREFIX set to SCRATCH/prefix (not made yet). stop_scratch_session
# ends and removes what is started in it.
new_scratch() {
  SCRATCH=$(mktemp -d "/tmp/stedlite-$1.XXXXXX")
  export WINEPREFIX="$SCRATCH/prefix"
  XVFB_PID=
}

# seal_template DIR: makes the prefix DIR (made by make_prefix, no server
# open on it) a template for copy_prefix: every file but the registry's
# read-only, so that no copy can write through to it.
seal_template() {
  find "$1" -type f ! -name '*.reg' -exec chmod a-w {} +
}

# copy_prefix TEMPLATE DIR: a prefix at DIR the same as the sealed TEMPLATE,
# in a fraction of a second where make_prefix takes several. Wine only reads
# the prefix's files (its DLLs are most of it), so they are hard links to the
# template's, read-only as sealed; only the registry files are written, and
# they are copies.
copy_prefix() {
  local template=$1 dir=$2 reg
  [ -f "$template/system.reg" ] || { echo "no prefix at $template" >&2; return 1; }
  # Hard links need the same file system; elsewhere, whole copies.
  cp -al "$template" "$dir" 2>/dev/null || { rm -rf "$dir"; cp -a "$template" "$dir"; }
  for reg in "$template"/*.reg; do
    cp --remove-destination -p "$reg" "$dir/"
  done
}

# start_session: a private display for the current WINEPREFIX, then the
# prefix's server and services.
start_session() {
  # The display first: the prefix's desktop process binds to the display it
  # starts with.
  start_xvfb
  wineserver -p
  # Start the services now, with their output going nowhere: started by a
  # test they would hold CTest's output pipe open after it ends.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# start_scratch_session NAME [DPI]: a throwaway prefix under a new /tmp
# folder (SCRATCH), set to DPI if given, a private display, the prefix's
# server and services running. stop_scratch_session ends and removes them
# again.
start_scratch_session() {
  new_scratch "$1"
  make_prefix "$WINEPREFIX"
  if [ -n "${2:-}" ]; then
    (unset DISPLAY; set_prefix_dpi "$2")
  fi
  start_session
}

stop_scratch_session() {
  [ -n "${SCRATCH:-}" ] || return 0
  WINEPREFIX="$SCRATCH/prefix" wineserver -k 2>/dev/null || true
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$SCRATCH"
}
