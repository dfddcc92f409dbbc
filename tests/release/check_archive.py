#!/usr/bin/env python3
"""Checks a release archive against what the file libraries, Notepad and the
user expect of it, and README.TXT's messages against the program's message
table (messages.py).

    check_archive.py ZIP SOURCE_DIR EXE...

Every EXE given must be byte for byte the STEDLITE.EXE inside. Prints each
fault found; exits 1 if there was any.
"""
import hashlib
import os
import re
import struct
import sys
import zipfile

# No __pycache__ left in the source tree.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The packer's own reader of the sources, so that both read the same fact.
sys.path.insert(0, os.path.join(HERE, "..", "..", "release"))
import messages  # noqa: E402
import sources  # noqa: E402

USAGE = "usage: check_archive.py ZIP SOURCE_DIR [EXE...]"
ORDER = ["STEDLITE.EXE", "README.TXT", "FILE_ID.DIZ", "SHA256SUMS"]
faults = []


def fault(msg):
    faults.append(msg)
    print("FAULT: " + msg)


def dos_lines(name, data, width):
    """The lines of a CRLF, code page 1252 text; records each fault."""
    try:
        text = data.decode("cp1252")
    except UnicodeDecodeError as e:
        fault("%s holds a byte that is not code page 1252: %s" % (name, e))
        text = data.decode("cp1252", errors="replace")
    if not text.endswith("\r\n"):
        fault("%s does not end with CR LF" % name)
    lines = text[:-2].split("\r\n") if text.endswith("\r\n") else text.split("\r\n")
    for n, line in enumerate(lines, 1):
        if "\r" in line or "\n" in line:
            fault("%s line %d has a line end that is not CR LF" % (name, n))
        if any(ord(c) < 32 or c == "\x7f" for c in line.replace("\r", "").replace("\n", "")):
            fault("%s line %d holds a control character" % (name, n))
        if len(line) > width:
            fault("%s line %d is %d columns, more than %d" % (name, n, len(line), width))
    return lines


def record_version(exe):
    """The dotted file version of an exe's version record (its fixed part),
    read from the bytes themselves: the version the archive is checked
    against comes from the compiled record, not from the reader that named
    the archive, so a fault in that reader shows."""
    at = exe.find(b"\xbd\x04\xef\xfe")  # VS_FIXEDFILEINFO's signature
    if at < 0 or exe.find(b"\xbd\x04\xef\xfe", at + 1) >= 0:
        fault("STEDLITE.EXE holds %s version record" % ("no" if at < 0 else "more than one"))
        return None
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", exe, at + 8)
    if (file_ms, file_ls) != (product_ms, product_ls):
        fault("STEDLITE.EXE's file and product versions differ")
    return "%d.%d.%d.%d" % (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF)


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(USAGE)
        return
    if len(sys.argv) < 3 or not os.path.isfile(sys.argv[1]) or not os.path.isdir(sys.argv[2]):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    zip_path, src, exes = sys.argv[1], sys.argv[2], sys.argv[3:]
    try:
        cond = sources.condition_lines(src)
    except sources.SourceError as e:
        fault(str(e))
        sys.exit(1)
    z = zipfile.ZipFile(zip_path)
    names = [i.filename for i in z.infolist()]
    if names != ORDER:
        fault("entries are %s, not %s" % (names, ORDER))
    data = {n: z.read(n) for n in names}
    if z.testzip() is not None:
        fault("a CRC does not match")

    # The name, README.TXT and FILE_ID.DIZ give the version of the exe inside.
    ver = record_version(data.get("STEDLITE.EXE", b""))
    if ver is None:
        sys.exit(1)
    if not zip_path.endswith("/Stedlite-%s.zip" % ver):
        fault("archive %s is not named Stedlite-%s.zip" % (zip_path, ver))

    readme = dos_lines("README.TXT", data.get("README.TXT", b""), sources.README_WIDTH)
    if not readme or "Stedlite %s" % ver not in readme[0]:
        fault("README.TXT's first line does not name Stedlite %s" % ver)
    # The conditions as the dialog shows them, one after another.
    if not any(readme[i:i + len(cond)] == cond for i in range(len(readme))):
        fault("README.TXT does not hold the conditions of use line for line")

    # Every message box the sources can show, explained; none that they cannot.
    for msg in messages.check(readme, src):
        fault(msg)

    diz = dos_lines("FILE_ID.DIZ", data.get("FILE_ID.DIZ", b""), sources.DIZ_WIDTH)
    if len(diz) > sources.DIZ_LINES:
        fault("FILE_ID.DIZ has %d lines, more than %d" % (len(diz), sources.DIZ_LINES))
    if not diz or not ("Stedlite" in diz[0] and ver in diz[0]):
        fault("FILE_ID.DIZ's first line does not give the name and version %s" % ver)

    sums = dos_lines("SHA256SUMS", data.get("SHA256SUMS", b""), 200)
    listed = []
    for line in sums:
        m = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
        if not m:
            fault("SHA256SUMS line %r is not a checksum line" % line)
            continue
        listed.append(m.group(2))
        got = hashlib.sha256(data.get(m.group(2), b"")).hexdigest()
        if got != m.group(1):
            fault("SHA256SUMS gives %s for %s, which is %s" % (m.group(1), m.group(2), got))
    if listed != ["STEDLITE.EXE", "README.TXT"]:
        fault("SHA256SUMS lists %s, not STEDLITE.EXE and README.TXT" % listed)

    for exe in exes:
        if open(exe, "rb").read() != data.get("STEDLITE.EXE"):
            fault("STEDLITE.EXE is not byte for byte %s" % exe)

    if faults:
        sys.exit(1)
    print("archive %s: %d entries, README.TXT %d lines, FILE_ID.DIZ %d lines, all as expected"
          % (zip_path, len(names), len(readme), len(diz)))


if __name__ == "__main__":
    main()
