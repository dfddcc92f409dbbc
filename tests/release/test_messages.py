"""The message check (messages.py) on the sources as they are, and on copies
of them each broken in one way that it must find.

    test_messages.py SOURCE_DIR
"""
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import messages  # noqa: E402

RC = "resources/messages.rc"
HEADER = "resources/resource.h"
TABLE = "dialogs/messages.cpp"
README = "release/README.TXT.in"
CONVDLG = "dialogs/convdlg.cpp"

# (what is broken, [(file, old text, new text)], a piece of the fault it must give)
CASES = [
    ("a text changed in the table alone",
     [(RC, '"ERROR : The file %s could not be backed up."', '"ERROR : The file %s could not be saved."')],
     "README.TXT does not explain IDS_BACKUP_FAILED"),
    ("an unnamed twin changed in the table alone",
     [(RC, '"ERROR : A file could not be backed up."', '"ERROR : A file could not be saved."')],
     "README.TXT does not explain IDS_BACKUP_FAILED_UNNAMED"),
    ("the glued name given its space in the table alone",
     [(RC, '"ERROR : The file %scould not be opened."', '"ERROR : The file %s could not be opened."')],
     # The restore's own text has the space: only the README's glued one is left over.
     "'ERROR : The file <name>could not be opened.', which is no message of the table"),
    ("a count changed into a name in the table alone",
     [(RC, '"Night light flicker removed from %d of', '"Night light flicker removed from %s of')],
     "README.TXT does not explain IDS_RUN_PARTLY"),
    ("a README message changed alone",
     [(README, "Message:  ERROR : Could not write file.", "Message:  ERROR : Could not write the file.")],
     "which is no message of the table"),
    ("a caption changed in the table alone",
     [(RC, '"Size Error"', '"Length Error"')],
     "README.TXT has no message with the caption 'Length Error'"),
    ("a README caption the table does not hold",
     [(README, "Caption:  Write Error", "Caption:  Writing Error")],
     "names a caption 'Writing Error'"),
    ("a conversion other than %s and %d",
     [(RC, '"Night light flicker removed from %d of %d textures."',
       '"Night light flicker removed from %u of %d textures."')],
     "IDS_RUN_PARTLY holds '%u'"),
    ("an ID without a text",
     [(HEADER, "#define IDS_NO_MEMORY ", "#define IDS_SPARE 1399\n#define IDS_NO_MEMORY ")],
     "resource.h defines IDS_SPARE, which has no text"),
    ("a text no code shows",
     [(RC, '    IDS_NO_MEMORY ', '    IDS_SPARE "ERROR : Spare."\n    IDS_NO_MEMORY '),
      (HEADER, "#define IDS_NO_MEMORY ", "#define IDS_SPARE 1399\n#define IDS_NO_MEMORY "),
      (TABLE, "    { IDS_NO_MEMORY,", "    { IDS_SPARE, IDS_CAPTION_ERROR, kInfo, TAKES_NOTHING, 0 },\n    { IDS_NO_MEMORY,"),
      (README, "Caption:  Create Error\n", "Caption:  Error\nMessage:  ERROR : Spare.\n\nCaption:  Create Error\n")],
     "no code shows IDS_SPARE"),
    ("a text without a row in the table",
     [(TABLE, "    { IDS_NO_MEMORY, IDS_CAPTION_ERROR, kInfo, TAKES_NOTHING, 0 },\n", "")],
     "IDS_NO_MEMORY has no row"),
    ("an \"ERROR literal in a dialog",
     [(CONVDLG, "ShowMessage(dlg, IDS_NO_MEMORY);",
       'MessageBoxA(dlg, "ERROR : No memory.", "Error", MB_OK);')],
     "dialogs/convdlg.cpp holds the text 'ERROR : No memory.'"),
    ("an \"ERROR literal in the file layer",
     [("textures/restore.cpp", "ReportPlain(r->rep, IDS_RESTORE_DONE, OUTCOME_END);",
       'ReportPlain(r->rep, IDS_RESTORE_DONE, OUTCOME_END); const char* t = "ERROR : Done.";')],
     "textures/restore.cpp holds the text 'ERROR : Done.'"),
]

COPIED = ["resources", "release", "app", "dialogs", "textures", os.path.join("tests", "release")]


def copy_sources(src, dst):
    for part in COPIED:
        shutil.copytree(os.path.join(src, part), os.path.join(dst, part),
                        ignore=shutil.ignore_patterns("__pycache__", "*.ico"))


def readme_lines(root):
    return open(os.path.join(root, README), encoding="cp1252").read().split("\n")


def main(argv):
    if len(argv) != 2:
        print("usage: test_messages.py SOURCE_DIR", file=sys.stderr)
        return 2
    src = argv[1]
    failed = 0
    faults = messages.check(readme_lines(src), src)
    if faults:
        failed += 1
        print("FAIL: the sources as they are:\n  " + "\n  ".join(faults))
    for what, edits, expected in CASES:
        with tempfile.TemporaryDirectory(prefix="stedlite-messages.") as tmp:
            copy_sources(src, tmp)
            broken = True
            for rel, old, new in edits:
                path = os.path.join(tmp, rel)
                text = open(path, encoding="cp1252").read()
                if text.count(old) != 1:
                    print("FAIL: %s: %r is not in %s once" % (what, old, rel))
                    broken = False
                    break
                open(path, "w", encoding="cp1252").write(text.replace(old, new))
            if not broken:
                failed += 1
                continue
            faults = messages.check(readme_lines(tmp), tmp)
            if not any(expected in f for f in faults):
                failed += 1
                print("FAIL: %s: no fault %r among %s" % (what, expected, faults))
            else:
                print("ok: %s" % what)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
