#!/usr/bin/env bash
# shellcheck disable=SC2016  # the shims' bodies are scripts of their own, quoted whole
# scripts/install-deps.sh on a machine without root, a row each, from a
# PATH of shims only: `id` says who runs it, `dpkg-query` reports one
# package missing (or none), and `dpkg`, `apt-get` and `sudo` (where there
# is one) only note that they were reached. A stock Debian has no sudo: the
# script must then stop before anything else, say what to do, and exit
# non-zero, but not 127 (a command not found).
#
#   install_deps_test.sh SOURCE_DIR
set -euo pipefail
usage() { echo "usage: install_deps_test.sh SOURCE_DIR"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 1 ] || [ ! -f "$1/scripts/install-deps.sh" ]; then
  usage >&2
  exit 2
fi
script=$(cd "$1" && pwd)/scripts/install-deps.sh

tmp=$(mktemp -d /tmp/stedlite-install-deps.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin"
ln -s "$(command -v grep)" "$tmp/bin/grep"
shim() { printf '#!%s\n%s\n' "$BASH" "$2" >"$tmp/bin/$1"; chmod +x "$tmp/bin/$1"; }
shim id 'if [ "${1-}" = -u ]; then echo "$SHIM_UID"; else echo "uid=$SHIM_UID"; fi'
shim dpkg-query 'for a; do :; done; [ "$a" = "$SHIM_MISSING" ] || printf "install ok installed"'
shim dpkg 'echo "dpkg $*" >>"$SHIM_STEPS"; [ "${1-}" != --print-foreign-architectures ] || echo i386'
shim apt-get 'echo "apt-get $1" >>"$SHIM_STEPS"'

fail=0
# row WHAT UID SUDO MISSING WANT: WANT is "refused" (stopped with the advice,
# nothing reached), "quiet" (exit 0, nothing reached, nothing said) or the
# steps reached, in order.
row() {
  local what=$1 uid=$2 sudo=$3 missing=$4 want=$5 status=0 steps='' bad=0
  rm -f "$tmp/bin/sudo" "$tmp/steps" "$tmp/err"
  if [ "$sudo" = sudo ]; then shim sudo 'echo sudo >>"$SHIM_STEPS"; exec "$@"'; fi
  SHIM_UID=$uid SHIM_MISSING=$missing SHIM_STEPS="$tmp/steps" PATH="$tmp/bin" \
    "$BASH" "$script" >/dev/null 2>"$tmp/err" || status=$?
  [ -f "$tmp/steps" ] && steps=$(paste -sd' ' "$tmp/steps")
  case "$want" in
    refused)
      if [ $status -eq 0 ] || [ $status -eq 127 ] || [ -n "$steps" ] ||
         ! grep -qF "su -c 'bash scripts/install-deps.sh'" "$tmp/err" ||
         ! grep -qF "$missing" "$tmp/err" || grep -q 'command not found' "$tmp/err"; then
        bad=1
      fi ;;
    quiet)
      if [ $status -ne 0 ] || [ -n "$steps" ] || [ -s "$tmp/err" ]; then bad=1; fi ;;
    *)
      if [ $status -ne 0 ] || [ "$steps" != "$want" ]; then bad=1; fi ;;
  esac
  if [ $bad -eq 0 ]; then
    echo "ok: $what"
  else
    echo "FAULT: $what: exit $status, steps [$steps], wanted $want; it said:"
    sed 's/^/    /' "$tmp/err"
    fail=1
  fi
}

row "no root, no sudo, xvfb missing"  1000 none xvfb refused
row "no root, no sudo, nothing missing" 1000 none "" quiet
row "no root, sudo, xvfb missing"     1000 sudo xvfb "dpkg --print-foreign-architectures sudo apt-get update sudo apt-get install"
row "root, no sudo, xvfb missing"     0    none xvfb "dpkg --print-foreign-architectures apt-get update apt-get install"
exit $fail
