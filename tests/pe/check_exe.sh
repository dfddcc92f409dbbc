#!/usr/bin/env bash
# Stedlite.exe is a 32-bit GUI program that needs only system DLLs.
set -euo pipefail
exe=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
fail=0

head=$("$objdump" -f "$exe")
grep -q 'file format pei-i386' <<<"$head" || { echo "not a PE32 i386 file: $head"; fail=1; }
hdr=$("$objdump" -p "$exe")
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$hdr" || { echo "not a GUI (Windows) subsystem exe"; fail=1; }

allowed='^(kernel32|user32|gdi32|advapi32|comdlg32|msvcrt|shell32|comctl32|ole32|version)\.dll$'
dlls=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$hdr" | sort -u)
echo "imports: $(tr '\n' ' ' <<<"$dlls")"
while read -r dll; do
  [ -z "$dll" ] && continue
  grep -Eq "$allowed" <<<"$dll" || { echo "imports a non-system DLL: $dll"; fail=1; }
done <<<"$dlls"
exit $fail
