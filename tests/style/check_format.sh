#!/usr/bin/env bash
# Checks that the tracked C and C++ files are laid out as .clang-format says
# (clang-format from Debian's package, installed by scripts/install-deps.sh).
# Names each file and line that differs, and how to mend them; exit 1 then.
#
#   check_format.sh SOURCE_DIR
set -euo pipefail
usage() { echo "usage: check_format.sh SOURCE_DIR"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 1 ] || [ ! -f "$1/.clang-format" ]; then
  usage >&2
  exit 2
fi
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is not installed: bash scripts/install-deps.sh" >&2; exit 1; }

# The fuzzers' corpus is data, not code.
files=()
while IFS= read -r f; do
  [ -f "$f" ] && files+=("$f")
done < <(git ls-files -- '*.c' '*.cpp' '*.h' | grep -v '^fuzz/corpus/')
[ ${#files[@]} -gt 0 ] || { echo "no C or C++ files found under $1" >&2; exit 1; }

# Each difference as FILE:LINE:COLUMN with the line as it stands.
if out=$(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  echo "${#files[@]} files laid out as .clang-format says ($(clang-format --version))"
  exit 0
fi
printf '%s\n' "$out"
bad=()
while IFS= read -r f; do
  bad+=("$f")
done < <(printf '%s\n' "$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
echo
echo "${#bad[@]} of ${#files[@]} files differ from .clang-format ($(clang-format --version)):"
printf '  %s\n' "${bad[@]}"
echo "mend them with: clang-format -i ${bad[*]}"
exit 1
