#!/usr/bin/env bash
# Builds everything and runs every test through CTest, side by side, as many
# at once as the machine has cores: each Windows test under Wine in a
# throwaway prefix and on a private Xvfb display of its own
# (tests/support/wine_test.sh). Exits non-zero on any failure.
#
#   bash scripts/test.sh [CTEST_OPTION...]    e.g. -R app_tests
set -euo pipefail

usage() { echo "usage: bash scripts/test.sh [CTEST_OPTION...]   (e.g. -R app_tests; options go to CTest)"; }
for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
  esac
done

# ctest_options: every option `ctest --help` lists, one a line: the option,
# then what it takes, as a word each: "r" a word that must follow, "o" a word
# that may follow, "=" a value after "=" it must have, "=?" one it may have.
# Where a line gives several spellings and shows the argument on only some,
# all take it (-I [...], --tests-information).
ctest_options() {
  local line forms alt name rest kinds all shared
  while IFS= read -r line; do
    [[ "$line" == "  -"* || "$line" == "  /"* ]] || continue
    # The description starts in column 32, unless the option fills it.
    [ "${line:31:1}" = "=" ] && line=${line:0:31}
    forms=$(sed -E 's/^ +//; s/ +$//; s/, *([-/])/\n\1/g' <<<"$line")
    all=() shared=
    while IFS= read -r alt; do
      name=$(sed -E 's/^([^][ =<]+).*/\1/' <<<"$alt")
      rest=${alt#"$name"} kinds=
      while [ -n "$rest" ]; do
        if [[ "$rest" =~ ^\[=[^]]*\](.*)$ ]]; then kinds+=" =?"
        elif [[ "$rest" =~ ^=[^\ ]*(.*)$ ]]; then kinds+=" ="
        elif [[ "$rest" =~ ^\ +\[[^]]*\](.*)$ ]]; then kinds+=" o"
        elif [[ "$rest" =~ ^\ +[^\ ]+(.*)$ ]]; then kinds+=" r"
        else break
        fi
        rest=${BASH_REMATCH[1]}
      done
      [[ "$kinds" == *[ro]* ]] && shared=$kinds
      all+=("$name|$kinds")
    done <<<"$forms"
    for alt in "${all[@]}"; do
      name=${alt%%|*} kinds=${alt#*|}
      [ -z "$kinds" ] && kinds=$shared
      echo "$name$kinds"
    done
  done < <(ctest --help)
}

# check_ctest_args ARG...: succeeds when CTest takes every argument as an
# option it has, with what that option needs; otherwise says why and fails.
# CTest itself ignores an option or a word it does not know and runs every
# test instead, which is never what was meant.
check_ctest_args() {
  local table arg name kinds k found
  table=$(ctest_options)
  while [ $# -gt 0 ]; do
    arg=$1
    shift
    name=${arg%%=*}
    found=$(awk -v n="$name" '$1 == n' <<<"$table")
    if [ -z "$found" ]; then
      if [[ "$arg" == -* ]]; then
        echo "CTest has no option $name"
      else
        echo "$arg is not an option (CTest would ignore it)"
      fi
      return 1
    fi
    if [ "$name" != "$arg" ]; then
      # A value given after "=".
      grep -qE ' =\??$' <<<"$found" || { echo "$name takes no value after ="; return 1; }
      continue
    fi
    kinds=$(grep -vE ' =$' <<<"$found" | head -1 | cut -s -d' ' -f2-)
    grep -qvE ' =$' <<<"$found" || { echo "$name needs a value after ="; return 1; }
    for k in $kinds; do
      case "$k" in
        r) [ $# -gt 0 ] || { echo "$name needs an argument"; return 1; }
           shift ;;
        o) if [ $# -gt 0 ] && [[ "$1" != -* ]]; then shift; fi ;;
      esac
    done
  done
}

# refuse_args ARG...: the usage line and exit 2 unless CTest has them all.
refuse_args() {
  local why
  if ! why=$(check_ctest_args "$@"); then
    echo "test.sh: $why" >&2
    usage >&2
    exit 2
  fi
}

# Checked against the CTest that is there; a machine without one yet gets
# it installed first.
have_ctest=
if command -v ctest >/dev/null; then
  have_ctest=1
  refuse_args "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
bash "$here/install-deps.sh"
[ -n "$have_ctest" ] || refuse_args "$@"
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

# The arguments are CTest's, not targets to build.
# shellcheck disable=SC2119
configure_and_build

cd "$BUILD_DIR"
ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@"
