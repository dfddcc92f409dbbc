#!/usr/bin/env bash
# Runs shellcheck, every check at every level, on every shell script of the
# tree (the committed ones where the tree is a git checkout), following the
# files they source. Exits non-zero on any finding.
#
#   bash tests/scripts/shellcheck.sh SOURCE_DIR
set -euo pipefail
usage() { echo "usage: bash tests/scripts/shellcheck.sh SOURCE_DIR"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 1 ] || [ ! -d "$1" ]; then usage >&2; exit 2; fi
cd "$1"

scripts=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r f; do scripts+=("$f"); done < <(git ls-files -- '*.sh' .ci/run)
else
  while IFS= read -r f; do scripts+=("$f"); done < <(
    find . \( -path ./build\* -o -path ./.sandbox -o -path ./.git \) -prune -o \
      \( -name '*.sh' -o -path ./.ci/run \) -type f -print | sort)
fi
[ ${#scripts[@]} -gt 0 ] || { echo "no scripts found in $PWD" >&2; exit 1; }
shellcheck --external-sources --severity=style "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, no findings"
