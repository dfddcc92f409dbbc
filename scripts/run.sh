#!/usr/bin/env bash
# Builds Stedlite.exe and starts it under Wine.
# With WINEPREFIX set, it runs in that prefix unchanged. Without it, it uses
# the project's own sandbox prefix (.sandbox/prefix), with a sample FS98 and
# FS95 installation, so that the user's own ~/.wine is never touched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
source "$here/wine-env.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "There is no X display (DISPLAY is not set): Stedlite needs one to show its window." >&2
  echo "Run it from a desktop session, or give it a virtual one:" >&2
  echo "  xvfb-run -a -s '-screen 0 1024x768x24' bash scripts/run.sh" >&2
  exit 1
fi

configure_and_build --target Stedlite
exe="$BUILD_DIR/Stedlite.exe"

if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$REPO/.sandbox/prefix"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the sandbox prefix $WINEPREFIX ..."
    make_prefix "$WINEPREFIX"
  fi
  seed_sample_install "$exe"
  # Wine starts the program in the folder it is launched from.
  cd "$SAMPLE_APP_DIR"
  exec wine Stedlite.exe
fi

cd "$(dirname "$exe")"
exec wine "$exe"
