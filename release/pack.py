#!/usr/bin/env python3
"""Makes the release archive from a build's Stedlite.exe and the source tree.

    pack.py SOURCE_DIR BUILD_DIR DIST_DIR EPOCH

The version is the one the build read from resources/version.h.

Writes DIST_DIR/Stedlite-<version>.zip and prints its path. It holds, in this order, STEDLITE.EXE, README.TXT, FILE_ID.DIZ and
SHA256SUMS. Its bytes depend only on its inputs: fixed entry order, every
entry dated EPOCH (seconds, UTC) with the same DOS attributes, and the same
compression. The texts are refused, not trimmed, when they break the limits
the file libraries and Notepad expect.
"""
import hashlib
import os
import sys
import time
import zipfile

# No __pycache__ left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sources  # noqa: E402

USAGE = "usage: pack.py SOURCE_DIR BUILD_DIR DIST_DIR EPOCH   (EPOCH: the commit's time, seconds)"
DOS_ARCHIVE = 0x20


def fail(msg):
    sys.exit("pack.py: " + msg)


def dos_text(lines, width, what):
    for n, line in enumerate(lines, 1):
        if len(line) > width:
            fail("%s line %d is %d columns, more than %d: %r" % (what, n, len(line), width, line))
        if any(ord(c) < 32 for c in line):
            fail("%s line %d holds a control character" % (what, n))
    try:
        return "".join(line + "\r\n" for line in lines).encode("cp1252")
    except UnicodeEncodeError as e:
        fail("%s holds a character that code page 1252 lacks: %s" % (what, e))


def readme(src, ver):
    template = open(os.path.join(src, "release", "README.TXT.in"), encoding="utf-8").read()
    lines = []
    for line in template.replace("@VERSION@", ver).split("\n"):
        if line == "@CONDITIONS@":
            lines.extend(sources.condition_lines(src))
        else:
            lines.append(line.rstrip())
    while lines and lines[-1] == "":
        lines.pop()
    return dos_text(lines, sources.README_WIDTH, "README.TXT")


def file_id(src, ver):
    template = open(os.path.join(src, "release", "FILE_ID.DIZ.in"), encoding="utf-8").read()
    lines = template.replace("@VERSION@", ver).rstrip("\n").split("\n")
    if len(lines) > sources.DIZ_LINES:
        fail("FILE_ID.DIZ has %d lines, more than %d" % (len(lines), sources.DIZ_LINES))
    return dos_text(lines, sources.DIZ_WIDTH, "FILE_ID.DIZ")


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(USAGE)
        return
    if len(sys.argv) != 5 or not sys.argv[4].isdigit():
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    src, build, dist, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    exe_path = os.path.join(build, "Stedlite.exe")
    try:
        ver = sources.version(build)
        text = readme(src, ver)
    except sources.SourceError as e:
        fail(str(e))
    os.makedirs(dist, exist_ok=True)
    out = os.path.join(dist, "Stedlite-%s.zip" % ver)
    exe = open(exe_path, "rb").read()
    diz = file_id(src, ver)
    sums = "".join("%s  %s\r\n" % (hashlib.sha256(data).hexdigest(), name)
                   for name, data in (("STEDLITE.EXE", exe), ("README.TXT", text)))
    entries = [("STEDLITE.EXE", exe), ("README.TXT", text), ("FILE_ID.DIZ", diz),
               ("SHA256SUMS", sums.encode("ascii"))]

    # DOS times start in 1980 and have two-second steps.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0          # MS-DOS: attributes below are DOS ones
            info.external_attr = DOS_ARCHIVE
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=9)
    os.replace(tmp, out)
    print(out)


if __name__ == "__main__":
    main()
