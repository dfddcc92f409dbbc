"""The message table (resources/messages.rc) against the message section of
README.TXT, both ways, and against the code that shows its entries.

    messages.py SOURCE_DIR [README]

README defaults to SOURCE_DIR/release/README.TXT.in. Prints each fault;
exits 1 if there was any. check_archive.py runs the same checks on the
README.TXT of the release archive.

From the string table it takes every entry: an IDS_CAPTION_ entry is a
caption, any other a message, whose %s stands for a name or folder and %d
for a number. From README.TXT's section 9 it takes each "Caption:" and each
"Message:" or "Or:" text, its wrapped lines joined; <name>, <folder>, <n>
and <m> stand for what the program puts there.

- Each message of the table is some README message, and each README
  message some message of the table (a sentence the program adds to
  another message is compared without its leading space).
- Each caption of the table is a README caption, and each README caption
  (but one in brackets, which only says where a sentence goes) one of the
  table.
- Every IDS_ number of resources/resource.h has a text, and every text an
  IDS_ number; a text takes no conversion but %s and %d.
- Every entry has a row in dialogs/messages.cpp, and every message that is
  not an unnamed twin is shown by some code of app/, dialogs/ or textures/.
- No "ERROR literal is left in that code: every text is in the table.
"""
import glob
import os
import re
import sys

CODE_FOLDERS = ("app", "dialogs", "textures")
TABLE_CODE = os.path.join("dialogs", "messages.cpp")
CAPTION_PREFIX = "IDS_CAPTION_"
# The conversions a text may hold, and the README placeholders each stands for.
SPECIFIERS = {"%s": r"<(?:name|folder)>", "%d": r"<[nm]>"}
CONVERSION = re.compile(r"%[-+ #0-9.*]*[a-zA-Z%]")
PLACEHOLDER = r"<[a-z]+>"


def strip_comments(code):
    """The code with comments blanked, string and character literals kept."""
    out, i, n = [], 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            j = code.find("\n", i)
            i = n if j < 0 else j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c in "\"'":
            j = i + 1
            while j < n and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
RC_ENTRY = re.compile(r'\s*(IDS_\w+)\s*,?\s*"((?:[^"]|"")*)"\s*$')


def rc_unescape(s):
    s = s.replace('""', '"')
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), s)


def string_table(src, faults):
    """{IDS_ name: text} of every STRINGTABLE of messages.rc, in order."""
    path = os.path.join(src, "resources", "messages.rc")
    entries = {}
    inside = opened = False
    for n, line in enumerate(open(path, encoding="cp1252").read().split("\n"), 1):
        word = line.strip()
        if word == "STRINGTABLE":
            inside, opened = True, False
        elif inside and word == "BEGIN":
            opened = True
        elif inside and word == "END":
            inside = False
        elif inside and opened and word and not word.startswith("//"):
            m = RC_ENTRY.fullmatch(line)
            if not m:
                faults.append("messages.rc:%d: an entry the check cannot read: %r" % (n, word))
            elif m.group(1) in entries:
                faults.append("messages.rc:%d: %s has a second text" % (n, m.group(1)))
            else:
                entries[m.group(1)] = rc_unescape(m.group(2))
    return entries


def defined_ids(src):
    """{IDS_ name: number} of resources/resource.h."""
    text = open(os.path.join(src, "resources", "resource.h"), encoding="cp1252").read()
    return {m.group(1): int(m.group(2))
            for m in re.finditer(r"^#define\s+(IDS_\w+)\s+(\d+)\s*$", text, re.M)}


def readme_messages(lines):
    """(captions, messages) of README.TXT's message section."""
    try:
        start = next(i for i, l in enumerate(lines) if l.startswith("9. Messages"))
    except StopIteration:
        return set(), []
    end = next((i for i in range(start + 1, len(lines)) if re.match(r"\d+\. ", lines[i])),
               len(lines))
    captions, messages, current = set(), [], None
    for line in lines[start:end]:
        m = re.match(r"(Caption|Message|Or|Means|Do):\s+(.*)", line)
        if m:
            current = None
            if m.group(1) == "Caption":
                captions.add(m.group(2).strip())
            elif m.group(1) in ("Message", "Or"):
                current = [m.group(2).strip()]
                messages.append(current)
        elif current is not None and line.startswith(" " * 10) and line.strip():
            current.append(line.strip())
        else:
            current = None
    return captions, [" ".join(parts) for parts in messages]


def pattern_of(text):
    """A regular expression for the README form of a table text."""
    out, at = "", 0
    for m in CONVERSION.finditer(text):
        out += re.escape(text[at:m.start()]) + SPECIFIERS.get(m.group(0), "(?!)")
        at = m.end()
    return out + re.escape(text[at:])


def check_table(src, faults):
    """The string table, read and checked against resource.h."""
    entries = string_table(src, faults)
    ids = defined_ids(src)
    for name in ids:
        if name not in entries:
            faults.append("resource.h defines %s, which has no text in messages.rc" % name)
    for name, text in entries.items():
        if name not in ids:
            faults.append("messages.rc gives a text for %s, which resource.h does not define" % name)
        for conv in CONVERSION.findall(text):
            if conv not in SPECIFIERS:
                faults.append("%s holds %r: a text takes only %%s and %%d" % (name, conv))
        if name.startswith(CAPTION_PREFIX) and CONVERSION.search(text):
            faults.append("the caption %s takes a conversion" % name)
    return entries


def check_readme(lines, entries):
    """The faults between README.TXT's message section and the table."""
    faults = []
    captions, messages = readme_messages(lines)
    if not messages:
        return ["README.TXT has no message section (9. Messages ...) with Message: lines"]
    table_captions = {t for n, t in entries.items() if n.startswith(CAPTION_PREFIX)}
    # A blank line inside a text is one space in README's joined lines.
    patterns = {n: pattern_of(re.sub(r"\s+", " ", t.strip())) for n, t in entries.items()
                if not n.startswith(CAPTION_PREFIX)}
    for name, regex in patterns.items():
        if not any(re.fullmatch(regex, msg) for msg in messages):
            faults.append("README.TXT does not explain %s: %r" % (name, entries[name]))
    for msg in messages:
        if not any(re.fullmatch(regex, msg) for regex in patterns.values()):
            faults.append("README.TXT explains %r, which is no message of the table" % msg)
    for caption in sorted(table_captions - captions):
        faults.append("README.TXT has no message with the caption %r" % caption)
    for caption in sorted(c for c in captions - table_captions if not c.startswith("(")):
        faults.append("README.TXT names a caption %r that the table does not hold" % caption)
    return faults


def check_code(src, entries):
    """The faults between the table and the code that shows it."""
    faults = []
    code = {}
    for folder in CODE_FOLDERS:
        for path in sorted(glob.glob(os.path.join(src, folder, "*.cpp")) +
                           glob.glob(os.path.join(src, folder, "*.h"))):
            rel = os.path.relpath(path, src)
            code[rel] = strip_comments(open(path, encoding="cp1252").read())
    table = code.get(TABLE_CODE, "")
    twins = set(re.findall(r"\b(?:COUNTED_)?TWIN\(\s*(IDS_\w+)\s*\)", table))
    words = {rel: set(re.findall(r"\bIDS_\w+", text)) for rel, text in code.items()}
    shown = set().union(*(w for rel, w in words.items() if rel != TABLE_CODE))
    for name in entries:
        if name not in words.get(TABLE_CODE, set()):
            faults.append("%s has no row in %s" % (name, TABLE_CODE))
        if name.startswith(CAPTION_PREFIX) or name in twins:
            continue
        if name not in shown:
            faults.append("no code shows %s: %r" % (name, entries[name]))

    for rel, text in code.items():
        errors = [v for v in LITERAL.findall(text) if v.startswith("ERROR")]
        for value in errors:
            faults.append("%s holds the text %r: it belongs in messages.rc" % (rel, value))
    return faults


def check(lines, src):
    """Every fault found, as texts: README.TXT's lines against the table of
    the sources in src, and the table against its code."""
    faults = []
    entries = check_table(src, faults)
    faults += check_readme(lines, entries)
    faults += check_code(src, entries)
    return faults


def main(argv):
    if len(argv) not in (2, 3) or not os.path.isdir(argv[1]):
        print("usage: messages.py SOURCE_DIR [README]", file=sys.stderr)
        return 2
    src = argv[1]
    readme = argv[2] if len(argv) == 3 else os.path.join(src, "release", "README.TXT.in")
    lines = open(readme, encoding="cp1252").read().replace("\r\n", "\n").split("\n")
    faults = check(lines, src)
    for f in faults:
        print("FAULT: " + f)
    if not faults:
        print("message table: README.TXT and the code agree with it")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
