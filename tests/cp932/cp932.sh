#!/usr/bin/env bash
# Runs test programs in code page 932 (Japanese). Wine takes a program's
# ANSI code page from the Unix locale it is started in, not from its prefix:
# LANG=ja_JP.UTF-8, built into DIR/locale with localedef when the system has
# no such locale. The prefix and display are the run's own, as for every
# Wine test (tests/support/wine_test.sh).
#
#   cp932.sh prepare DIR                  the locale, where the system has none
#   cp932.sh run DIR EXE                  EXE in that locale, in WINEPREFIX
#
# A run names a folder of such characters to the swap test, which makes its
# install below it: STEDLITE_RACE_PARENT, "Game" and the katakana so, fu, to
# (in code page 932: 83 5C, 83 74, 83 67).
#   cp932.sh clean DIR
set -euo pipefail
usage() { echo "usage: cp932.sh prepare DIR  |  run DIR EXE  |  clean DIR"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
case "${1-}:$#" in
  prepare:2|clean:2|run:3) ;;
  *) usage >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-env.sh"
verb=$1
dir=$2
shift 2

# The locale for Wine: the system's own if it has one, else one built here.
use_locale() {
  unset LC_ALL
  export LANG=ja_JP.UTF-8
  if locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    unset LOCPATH
  else
    export LOCPATH="$dir/locale"
  fi
}

case "$verb" in
prepare)
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    mkdir -p "$dir/locale"
    localedef -i ja_JP -f UTF-8 "$dir/locale/ja_JP.UTF-8"
  fi
  ;;
run)
  use_locale
  [ -f "${WINEPREFIX:-}/system.reg" ] || { echo "no prefix in WINEPREFIX"; exit 1; }
  exe=$1
  # In UTF-8, as Wine takes the Unix environment.
  STEDLITE_RACE_PARENT="Game$(printf '\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88')"
  export STEDLITE_RACE_PARENT
  # Each program takes its code page from this run's locale, not from the
  # prefix (Wine's chcp prints 0 without a console): the test programs check
  # that theirs is 932.
  log="$WINEPREFIX/../$(basename "$exe" .exe).log"
  if wine "$exe" </dev/null >"$log" 2>&1; then
    grep -E '^\[  PASSED  \]' "$log" || echo passed
  else
    echo "FAULT: $(basename "$exe") failed in code page 932:"
    # The whole report, lines cut to a readable width: a failure's
    # message is on the lines after its "Failure".
    cut -c1-300 "$log" | tail -n 200
    exit 1
  fi
  ;;
clean)
  rm -rf "$dir"
  ;;
esac
