#!/usr/bin/env bash
# The scripts' arguments, a row each: what each script refuses (its usage
# line on standard error, exit 2, and nothing installed, built or made), what
# it answers with its usage (exit 0), and, for scripts/test.sh, what it takes
# and hands on to CTest. test.sh runs from a copy of scripts/ whose install
# step and cmake only note that they were reached, so no row installs or
# builds anything.
#
#   arguments_test.sh SOURCE_DIR
set -euo pipefail
usage() { echo "usage: arguments_test.sh SOURCE_DIR"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 1 ] || [ ! -f "$1/scripts/test.sh" ]; then
  usage >&2
  exit 2
fi
src=$(cd "$1" && pwd)

tmp=$(mktemp -d /tmp/stedlite-arguments.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scripts" "$tmp/bin"
cp "$src/scripts/test.sh" "$src/scripts/wine-env.sh" "$tmp/scripts/"
printf '#!/usr/bin/env bash\necho installed >>"%s/steps"\n' "$tmp" >"$tmp/scripts/install-deps.sh"
printf '#!/usr/bin/env bash\necho built >>"%s/steps"\nexit 1\n' "$tmp" >"$tmp/bin/cmake"
chmod +x "$tmp/bin/cmake"

fail=0
# row WANT REASON SCRIPT ARG...: WANT is refused (REASON in the message),
# help, or taken (test.sh went on to install and build).
row() {
  local want=$1 reason=$2 script=$3 status=0
  shift 3
  rm -f "$tmp/steps" "$tmp/out" "$tmp/err"
  (cd "$tmp" && PATH="$tmp/bin:$PATH" BUILD_DIR="$tmp/build" \
     bash "$script" "$@" >"$tmp/out" 2>"$tmp/err") || status=$?
  local steps='' what bad=0
  [ -f "$tmp/steps" ] && steps=$(tr '\n' ' ' <"$tmp/steps")
  what="$(basename "$script") $*"
  case "$want" in
    refused)
      if [ $status -ne 2 ] || ! grep -q '^usage: ' "$tmp/err" || [ -n "$steps" ] ||
         ! grep -qF -- "$reason" "$tmp/err" || [ -s "$tmp/out" ]; then
        echo "FAULT: $what: exit $status, steps [$steps], not refused with \"$reason\" and the usage line:"
        sed 's/^/    /' "$tmp/out" "$tmp/err"
        bad=1
      fi ;;
    help)
      if [ $status -ne 0 ] || ! grep -q '^usage: ' "$tmp/out" || [ -n "$steps" ]; then
        echo "FAULT: $what: exit $status, steps [$steps], not answered with the usage line"
        bad=1
      fi ;;
    taken)
      if [ "$steps" != "installed built " ]; then
        echo "FAULT: $what: exit $status, steps [$steps], not taken:"
        sed 's/^/    /' "$tmp/err"
        bad=1
      fi ;;
  esac
  if [ $bad -eq 0 ]; then echo "ok: $want: $what"; else fail=1; fi
}

t="$tmp/scripts/test.sh"
# CTest would run every test for each of these, silently.
row refused "no option -r"              "$t" -r app_tests
row refused "no option --bogus"         "$t" --bogus
row refused "app_tests is not an option" "$t" app_tests
row refused "app_tests is not an option" "$t" -R app_tests -j 3 app_tests
row refused "-R needs an argument"      "$t" -R
row refused "--timeout needs an argument" "$t" -E fuzz --timeout
row refused "takes no value after ="    "$t" --output-on-failure=yes
row refused "needs a value after ="     "$t" --no-tests
row refused "no option -x"              "$t" -x=1
row help "" "$t" --help
row help "" "$t" -h
row help "" "$t" -R app_tests --help
row taken "" "$t"
row taken "" "$t" -R app_tests
row taken "" "$t" -R app_tests -j 3 --output-on-failure -N
row taken "" "$t" --tests-regex '^(app|e2e)_tests$' -VV --stop-on-failure
row taken "" "$t" --show-only=json-v1 -E fuzz
row taken "" "$t" --no-tests=error --repeat until-fail:3 --timeout 60
row taken "" "$t" -I 1,3 -U -R dpi
row taken "" "$t" -R -r

w="$src/tests/support/wine_test.sh"
row refused "" "$w"
row refused "" "$w" run "$tmp/no-template"
row refused "" "$w" template
row refused "" "$w" copy "$tmp/no-template" true
row help "" "$w" --help
m="$src/tests/versions/version_matrix.sh"
row refused "" "$m" "$tmp/no-template" winme true
row refused "" "$m" "$tmp/no-template" win98
row help "" "$m" -h
exit $fail
