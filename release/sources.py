"""What the release takes from the source tree, read in one place for the
packer (pack.py) and the archive's check (tests/release/check_archive.py):
the version, the conditions of use, and the limits of the texts.
"""
import os
import re

# README.TXT is read in Notepad; FILE_ID.DIZ by the file libraries.
README_WIDTH = 76
DIZ_LINES, DIZ_WIDTH = 10, 45


class SourceError(Exception):
    """The sources do not hold what the release needs."""


def version(src):
    """Dotted form of the version record's binary version, e.g. 1.0.0.0."""
    with open(os.path.join(src, "resources", "version.h"), encoding="ascii") as f:
        text = f.read()
    m = re.search(r"#define\s+STEDLITE_VERSION_BIN\s+(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)", text)
    if not m:
        raise SourceError("no STEDLITE_VERSION_BIN in resources/version.h")
    return ".".join(m.groups())


def condition_lines(src):
    """The conditions of use, line for line as the conditions dialog shows them."""
    with open(os.path.join(src, "dialogs", "infodlg.cpp"), encoding="cp1252") as f:
        text = f.read()
    m = re.search(r"kConditionLines\[\]\s*=\s*\{(.*?)\};", text, re.S)
    if not m:
        raise SourceError("no kConditionLines in dialogs/infodlg.cpp")
    lines = [re.sub(r"\\(.)", r"\1", lit)
             for lit in re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1))]
    if not lines:
        raise SourceError("kConditionLines is empty")
    return lines
