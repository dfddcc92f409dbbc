#!/usr/bin/env bash
# Pictures of the main window and of every dialog, for a person to look at:
# builds, makes a throwaway prefix with a sample FS98 and FS95 and a private
# Xvfb display, starts Stedlite.exe there and works it from outside with
# tests/dialogs/shot_driver.cpp, saving the whole screen at each step into
# screenshots/ (not committed). The few that README shows are also cropped to
# their window and written as small palette PNGs into docs/screenshots/,
# which is committed: run this again whenever a window changes.
#
#   bash scripts/screenshots.sh
set -euo pipefail
usage() { echo "usage: bash scripts/screenshots.sh   (no arguments; writes screenshots/ and docs/screenshots/)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
[ $# -eq 0 ] || { usage >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

configure_and_build --target Stedlite --target shot_driver
exe="$BUILD_DIR/Stedlite.exe"
driver="$BUILD_DIR/tests/shot_driver.exe"
out="$REPO/screenshots"
docs="$REPO/docs/screenshots"
mkdir -p "$out" "$docs"
rm -f "$out"/*.png "$docs"/*.png

APP_PID=
cleanup() {
  if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; fi
  stop_scratch_session
}
trap cleanup EXIT
start_scratch_session shots

seed_sample_install "$exe"
(cd "$SAMPLE_APP_DIR" && exec wine Stedlite.exe >/dev/null 2>&1) &
APP_PID=$!

MAIN="Remove Flickering Night Lights Program - FREEWARE"
CONV="Remove Flicker from FS98 Texture Files"
ADD="Add Textures to remove flicker from"

drive() { wine "$driver" "$@" </dev/null; }
# shot NAME CAPTION: waits for the window, then takes the whole screen.
shot() {
  drive wait "$2" || { echo "no window \"$2\" for $1" >&2; exit 1; }
  import -window root "$out/$1.png"
  echo "screenshots/$1.png"
}
# keep NAME CAPTION FILE: the shot NAME cut to that window, for README. No
# dithering and no dates in the file, so that an unchanged window gives the
# same bytes again.
keep() {
  local geom
  geom=$(drive rect "$2" | tr -d '\r')
  convert "$out/$1.png" -crop "$geom" +repage -dither None -colors 32 -strip \
    -define png:exclude-chunks=date,time "PNG8:$docs/$3.png"
  echo "docs/screenshots/$3.png"
}
# ok CAPTION: presses OK (ID 1) and waits for the window to close.
ok() { drive press "$1" 1; drive gone "$1"; }

shot 01-main "$MAIN"
keep 01-main "$MAIN" main-window

drive press "$MAIN" 201
shot 02-conversion "$CONV"
drive press "$CONV" 225
shot 03-backup-path "Flight Simulator 98 Backup Path"
keep 03-backup-path "Flight Simulator 98 Backup Path" backup-path
ok "Flight Simulator 98 Backup Path"
drive select "$CONV" 222 1 2
shot 04-conversion-selected "$CONV"
drive press "$CONV" 227
drive press "$CONV" 226
shot 05-add-textures "$ADD"
drive select "$ADD" 444 0 3
shot 06-add-textures-selected "$ADD"
keep 06-add-textures-selected "$ADD" add-textures
ok "$ADD"
shot 07-conversion-added "$CONV"
drive press "$CONV" 220
shot 08-task-completed "Task Completed"
keep 08-task-completed "Task Completed" task-completed
ok "Task Completed"
shot 09-conversion-tick "$CONV"
keep 09-conversion-tick "$CONV" conversion-after-run
drive press "$CONV" 2
drive gone "$CONV"

drive press "$MAIN" 339
shot 10-paths "Flight Simulator Paths"
keep 10-paths "Flight Simulator Paths" paths
ok "Flight Simulator Paths"

drive press "$MAIN" 340
shot 11-about "About Stedlite"
keep 11-about "About Stedlite" about
drive press "About Stedlite" 787
shot 12-conditions-over-about "CONDITIONS OF USE AND REDISTRIBUTION TERMS"
ok "CONDITIONS OF USE AND REDISTRIBUTION TERMS"
shot 13-about-after-conditions "About Stedlite"
ok "About Stedlite"

drive press "$MAIN" 355
shot 14-conditions "CONDITIONS OF USE AND REDISTRIBUTION TERMS"
ok "CONDITIONS OF USE AND REDISTRIBUTION TERMS"

drive press "$MAIN" 203
shot 15-restore "Restore Flicker files"
ok "Restore Flicker files"

drive press "$MAIN" 202
shot 16-conversion-fs95 "$CONV"
drive press "$CONV" 225
shot 17-backup-path-fs95 "Flight Simulator 95 Backup Path"
ok "Flight Simulator 95 Backup Path"
drive press "$CONV" 2
drive gone "$CONV"

# A run that leaves more names than its final box holds: 25 add-on textures
# too short to convert beside FS95's nine. The final box offers the whole
# list, and Yes opens it.
for i in $(seq -w 1 25); do
  head -c 1000 /dev/zero >"$WINEPREFIX/drive_c/FS95/Texture/ADDON$i.R8"
done
drive press "$MAIN" 202
drive wait "$CONV"
drive press "$CONV" 226
drive wait "$ADD"
drive select "$ADD" 444 $(seq 0 33)
ok "$ADD"
drive press "$CONV" 220
for _ in 1 2 3; do
  drive wait "Size Error"
  drive press "Size Error" 1
  sleep 0.3
done
shot 19-final-offers-list "Task Completed"
drive press "Task Completed" 6
# The list comes under the box's own caption once the box has gone.
sleep 1
shot 20-whole-list "Task Completed"
keep 20-whole-list "Task Completed" whole-list
ok "Task Completed"
drive press "$CONV" 2
drive gone "$CONV"

drive press "$MAIN" 205
wait "$APP_PID" 2>/dev/null || true
APP_PID=

# The main window again on a display set to 150 % (144 DPI), in a prefix of
# its own: Wine reads the DPI when the prefix's services start.
stop_scratch_session
start_scratch_session shots144 144
seed_sample_install "$exe"
(cd "$SAMPLE_APP_DIR" && exec wine Stedlite.exe >/dev/null 2>&1) &
APP_PID=$!
shot 21-main-144dpi "$MAIN"
keep 21-main-144dpi "$MAIN" main-window-144dpi
drive press "$MAIN" 205
wait "$APP_PID" 2>/dev/null || true
APP_PID=
echo "Screenshots are in $out; those README shows in $docs"
