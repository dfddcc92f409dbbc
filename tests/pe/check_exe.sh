#!/usr/bin/env bash
# Stedlite.exe as shipped: a 32-bit GUI program that Windows 98 still loads,
# importing exactly the functions listed in imports.txt (all from KnownDLLs),
# stripped, and with the loader's protections switched on.
# Usage: check_exe.sh EXE [IMPORTS_LIST]
set -euo pipefail
usage() { echo "usage: check_exe.sh EXE [IMPORTS_LIST]   (default list: imports.txt beside this script)"; }
case "${1-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -f "$1" ] || { [ $# -eq 2 ] && [ ! -f "$2" ]; }; then
  usage >&2
  exit 2
fi
exe=$1
list=${2:-$(dirname "$0")/imports.txt}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
fail=0
bad() { echo "FAIL: $*"; fail=1; }

head=$("$objdump" -f "$exe")
grep -q 'file format pei-i386' <<<"$head" || bad "not a PE32 i386 file: $head"
hdr=$("$objdump" -p "$exe")
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$hdr" || bad "not a GUI (Windows) subsystem exe"

# Subsystem 4.0: Windows 98 refuses an image that asks for a newer one.
field() { awk -v k="$1" '$1 == k {print $2}' <<<"$hdr"; }
subsys="$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)"
echo "subsystem version: $subsys"
[ "$subsys" = "4.0" ] || bad "subsystem version $subsys, not 4.0"

# ASLR, DEP, terminal-server aware, no structured exception handlers.
chars=$((16#$(field DllCharacteristics)))
printf 'DllCharacteristics: 0x%04x\n' "$chars"
for flag in DYNAMIC_BASE:0x0040 NX_COMPAT:0x0100 NO_SEH:0x0400 TERMINAL_SERVER_AWARE:0x8000; do
  (( chars & ${flag#*:} )) || bad "DllCharacteristics lacks ${flag%%:*}"
done

# NO_SEH holds only if no code in the image puts a frame handler on the
# fs:[0] chain (the loader would refuse to call it, and the process would
# end instead). The only fs: accesses allowed are the thread block's own
# address (0x18, the start-up code's stack base) and its TLS pointer (0x2c).
fs=$("$objdump" -d "$exe" | grep -oE '%fs:[^,[:space:]]*' | grep -Ev '^%fs:0x(18|2c)$' | sort -u | tr '\n' ' ' || true)
[ -z "$fs" ] || bad "fs: segment accesses other than the thread block's address and TLS: $fs"

# ASLR needs the relocations kept.
reloc=$(awk '/^Entry 5 / {print $3}' <<<"$hdr")
if [ -z "$reloc" ] || (( 16#$reloc == 0 )); then bad "no base relocations"; fi
grep -q 'relocations stripped' <<<"$hdr" && bad "relocations stripped"

# Stripped: no DWARF, no symbol table (they live in Stedlite.debug).
secs=$("$objdump" -h "$exe")
debug=$(awk '$2 ~ /^\.debug_/ {print $2}' <<<"$secs" | tr '\n' ' ')
[ -z "$debug" ] || bad "debug sections: $debug"
grep -q 'HAS_SYMS' <<<"$head" && bad "symbol table present"

# No section both writable and executable (IMAGE_SCN_MEM_WRITE|MEM_EXECUTE).
wx=$(python3 - "$exe" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', data, 0x3C)[0]
count = struct.unpack_from('<H', data, pe + 6)[0]
optsize = struct.unpack_from('<H', data, pe + 20)[0]
table = pe + 24 + optsize
for i in range(count):
    name, = struct.unpack_from('8s', data, table + 40 * i)
    chars, = struct.unpack_from('<I', data, table + 40 * i + 36)
    if chars & 0x80000000 and chars & 0x20000000:
        print(name.rstrip(b'\0').decode(errors='replace'), end=' ')
EOF
)
[ -z "$wx" ] || bad "writable and executable sections: $wx"

# The imports, function by function, against the list (both ways: a new
# import needs its line and reason there; a stale line is removed).
# The DLLs themselves, so that none is imported for ordinals alone, and no
# delay-loaded or bound import, which would bypass the table read here.
dlls=$(awk '/DLL Name:/ {d = toupper($3); sub(/\.DLL$/, "", d); print d}' <<<"$hdr" | sort -u)
want_dlls=$(grep -Ev '^[[:space:]]*(#|$)' "$list" | awk '{print toupper($1)}' | sort -u)
[ "$dlls" = "$want_dlls" ] || bad "imported DLLs: $(tr '\n' ' ' <<<"$dlls"); allowed: $(tr '\n' ' ' <<<"$want_dlls")"
for entry in b:Bound d:Delay; do
  dir=$(awk -v e="${entry%%:*}" '$1 == "Entry" && $2 == e {print $3 $4}' <<<"$hdr")
  [ "$dir" = "0000000000000000" ] || bad "${entry#*:} import directory present: $dir"
done
have=$(awk '/DLL Name:/ {d = toupper($3); sub(/\.DLL$/, "", d); next}
            /^\t[0-9a-f]+\t +[0-9]+  / {print d, $3}' <<<"$hdr" | sort -u)
want=$(grep -Ev '^[[:space:]]*(#|$)' "$list" | awk '{print toupper($1), $2}' | sort -u)
echo "imports: $(awk '{print $1}' <<<"$have" | sort -u | tr '\n' ' ')($(wc -l <<<"$have") functions)"
extra=$(comm -23 <(echo "$have") <(echo "$want"))
stale=$(comm -13 <(echo "$have") <(echo "$want"))
[ -z "$extra" ] || bad "imports not in $(basename "$list") (look newer ones up at run time, or add them with a reason):"$'\n'"$extra"
[ -z "$stale" ] || bad "listed in $(basename "$list") but no longer imported:"$'\n'"$stale"
exit $fail
