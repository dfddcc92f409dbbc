#!/usr/bin/env bash
# Runs test programs in the ANSI code page of a locale: ja_JP for 932
# (Japanese), ko_KR for 949 (Korean). Wine takes a program's ANSI code page
# from the Unix locale it is started in, not from its prefix: LANG=LOCALE.UTF-8,
# built into DIR/locale with localedef when the system has no such locale.
# The prefix and display are the run's own, as for every Wine test
# (tests/support/wine_test.sh).
#
#   codepage.sh prepare DIR LOCALE...      the locales, where the system has none
#   codepage.sh run DIR LOCALE EXE         EXE in that locale, in WINEPREFIX
#   codepage.sh clean DIR
#
# A run in ja_JP names a folder of two-byte characters to the swap test,
# which makes its install below it: STEDLITE_RACE_PARENT, "Game" and the
# katakana so, fu, to (in code page 932: 83 5C, 83 74, 83 67).
set -euo pipefail
usage() { echo "usage: codepage.sh prepare DIR LOCALE...  |  run DIR LOCALE EXE  |  clean DIR   (LOCALE: ja_JP or ko_KR)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
case "${1-}:$#" in
  prepare:[3-9]|clean:2|run:4) ;;
  *) usage >&2; exit 2 ;;
esac
verb=$1
dir=$2
shift 2
case "$verb" in
  prepare) locales=("$@") ;;
  run) locales=("$1") ;;
  *) locales=() ;;
esac
for locale in "${locales[@]}"; do
  case "$locale" in
    ja_JP|ko_KR) ;;
    *) usage >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine-env.sh
source "$here/../../scripts/wine-env.sh"

has_locale() { locale -a 2>/dev/null | grep -qix "$1.utf8"; }

# The locale for Wine: the system's own if it has one, else the one built here.
use_locale() {
  unset LC_ALL
  export LANG=$1.UTF-8
  if has_locale "$1"; then
    unset LOCPATH
  else
    export LOCPATH="$dir/locale"
  fi
}

case "$verb" in
prepare)
  rm -rf "$dir"
  mkdir -p "$dir/locale"
  for locale in "$@"; do
    has_locale "$locale" || localedef -i "$locale" -f UTF-8 "$dir/locale/$locale.UTF-8"
  done
  ;;
run)
  locale=$1
  exe=$2
  use_locale "$locale"
  [ -f "${WINEPREFIX:-}/system.reg" ] || { echo "no prefix in WINEPREFIX"; exit 1; }
  if [ "$locale" = ja_JP ]; then
    # In UTF-8, as Wine takes the Unix environment.
    STEDLITE_RACE_PARENT="Game$(printf '\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88')"
    export STEDLITE_RACE_PARENT
  fi
  # Each program takes its code page from this run's locale, not from the
  # prefix (Wine's chcp prints 0 without a console): the test programs check
  # that theirs is the locale's.
  log="$WINEPREFIX/../$(basename "$exe" .exe).log"
  if wine "$exe" </dev/null >"$log" 2>&1; then
    grep -E '^\[  PASSED  \]' "$log" || echo passed
  else
    echo "FAULT: $(basename "$exe") failed in $locale.UTF-8:"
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
