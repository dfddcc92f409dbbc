"""What the release takes from the source tree and the build, read in one
place for the packer (pack.py) and the archive's check
(tests/release/check_archive.py): the version, the conditions of use, and
the limits of the texts.
"""
import os
import re

# README.TXT is read in Notepad; FILE_ID.DIZ by the file libraries.
README_WIDTH = 76
DIZ_LINES, DIZ_WIDTH = 10, 45


class SourceError(Exception):
    """The sources do not hold what the release needs."""


def version(build):
    """Dotted form of the version record's binary version, e.g. 1.0.0.0, as
    the build's one reader of resources/version.h wrote it."""
    path = os.path.join(build, "resources", "version.txt")
    try:
        with open(path, encoding="ascii") as f:
            text = f.read()
    except OSError as e:
        raise SourceError("no version in the build: %s" % e)
    if not re.fullmatch(r"\d+(\.\d+){3}\n", text):
        raise SourceError("%s holds no dotted version: %r" % (path, text))
    return text.strip()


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
