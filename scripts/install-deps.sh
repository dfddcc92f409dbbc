#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build, the tests and the run need.
# Quick when all is already there: it only calls apt-get for what is missing.
#
#   bash scripts/install-deps.sh
set -euo pipefail
case "${1-}" in
  -h|--help) echo "usage: bash scripts/install-deps.sh   (installs what is missing; no arguments)"; exit 0 ;;
esac
[ $# -eq 0 ] || { echo "usage: bash scripts/install-deps.sh   (installs what is missing; no arguments)" >&2; exit 2; }

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

pkgs=(cmake make g++-mingw-w64-i686 mingw-w64-tools googletest clang-format
      wine wine64 wine32:i386 fonts-wine xvfb xauth x11-utils imagemagick
      python3 clang libclang-rt-dev locales shellcheck)
for p in "${pkgs[@]}"; do have "$p" || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0

SUDO=
if [ "$(id -u)" -ne 0 ]; then
  # A stock Debian has no sudo: say what to do before anything else.
  if ! command -v sudo >/dev/null 2>&1; then
    echo "scripts/install-deps.sh: missing packages: ${need[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. Run this once as root:" >&2
    echo "    su -c 'bash scripts/install-deps.sh'" >&2
    echo "(it asks for root's password), then run your command again." >&2
    exit 1
  fi
  SUDO=sudo
fi
export DEBIAN_FRONTEND=noninteractive
# wine32 comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
