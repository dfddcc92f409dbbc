#!/usr/bin/env bash
# planted_run.sh LOG COMMAND...: runs the planted-DLL test program with
# uxtheme and comdlg32 native-first (a DLL of that name beside the exe is
# taken before Wine's own, as Windows' search order would take it) and its
# standard error, where the program it starts writes Wine's loader trace,
# going to LOG. The overrides must be in the Unix environment: Wine takes
# WINEDEBUG from the Windows environment a process is started with, but not
# WINEDLLOVERRIDES. A program that crashes just ends (no debugger left
# holding the test's output open).
set -euo pipefail
usage() { echo "usage: planted_run.sh LOG COMMAND [ARGUMENT...]"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
# Without a command, exec would do nothing and the test would read an empty
# trace as "nothing planted was loaded".
if [ $# -lt 2 ] || [ -z "$1" ]; then
  usage >&2
  exit 2
fi
log=$1
shift
WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};uxtheme,comdlg32=n,b;winedbg.exe=d" exec "$@" 2>"$log"
