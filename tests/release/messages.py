"""Every message box the program can show, as its sources give it, against
the message section of README.TXT, both ways.

From the sources (app/, dialogs/, textures/, comments left out) it takes the
texts and captions of the calls that show a box or build a box's text:
MessageBoxA, Report, ReportFile, ReportNamed (its icon given or not), and
the StringCch*A and JoinText calls that fill the buffers named text or
head. From README.TXT's
section 9 it takes each "Caption:" and each "Message:" or "Or:" text, its
wrapped lines joined; <name>, <folder>, <n> and <m> stand for what the
program puts there.

- A whole text (a literal given as the box's text, a name-less form, a
  format) must be some README message, placeholders for its numbers.
- A head and a tail around a name must be some README message with a
  placeholder between them.
- Each caption must be a README caption, and each README caption one the
  program uses.
- A text joined from parts (JoinText into text) must be some README
  message, a part that is not a literal standing for any text.
- Each README message must be such a joined text, or each of its pieces
  between placeholders part of some text in the sources: a message that is
  no longer shown is found.
- A literal starting with "ERROR" outside these calls, or a box whose text
  or caption is neither a literal nor a known variable, is a fault: the
  check would not know what it shows.
"""
import glob
import os
import re

FOLDERS = ("app", "dialogs", "textures")
PLACEHOLDER = r"<[a-z]+>"
FORMAT = re.compile(r"%[-+ #0]*\d*[diu]")
# Box arguments that are not literals, and what they hold.
KNOWN_TEXT_VARIABLES = {"text", "ed->backupFolder"}
KNOWN_CAPTION_VARIABLES = {"caption", "ed->traits->backupPathCaption"}
BUFFERS = ("text", "head", "text + used")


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


def unescape(s):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), s)


def literal_value(arg):
    """The text of an argument made only of string literals, else None."""
    arg = arg.strip()
    parts = LITERAL.findall(arg)
    if not parts or LITERAL.sub("", arg).strip():
        return None
    return "".join(unescape(p) for p in parts)


def calls(code, names):
    """(name, [argument texts], offset) of every call of one of names."""
    found = []
    for m in re.finditer(r"\b(%s)\s*\(" % "|".join(names), code):
        i, depth, args, start = m.end(), 1, [], m.end()
        while i < len(code) and depth:
            c = code[i]
            if c in "\"'":
                # A literal, skipped whole: a bracket or comma in it is text.
                j = i + 1
                while j < len(code) and code[j] != c:
                    j += 2 if code[j] == "\\" else 1
                i = j
            elif c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
                if depth == 0:
                    args.append(code[start:i])
            elif c == "," and depth == 1:
                args.append(code[start:i])
                start = i + 1
            i += 1
        found.append((m.group(1), [a.strip() for a in args], m.start()))
    return found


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
    """A regular expression for a text whose formats stand for placeholders."""
    return PLACEHOLDER.join(re.escape(p) for p in FORMAT.split(text))


def check(lines, src):
    """The faults found, as texts."""
    faults = []
    captions, messages = readme_messages(lines)
    if not messages:
        return ["README.TXT has no message section (9. Messages ...) with Message: lines"]

    def some_message(regex, what):
        if not any(re.fullmatch(regex, msg) for msg in messages):
            faults.append("README.TXT does not explain %s" % what)

    used_captions = set()
    texts = []          # every message text or piece the sources hold
    seen_error_literals = set()
    all_code = {}
    for folder in FOLDERS:
        for path in sorted(glob.glob(os.path.join(src, folder, "*.cpp"))):
            all_code[path] = strip_comments(open(path, encoding="cp1252").read())
    editions = all_code.get(os.path.join(src, "textures", "editions.cpp"), "")

    def note(value):
        texts.append(value)
        seen_error_literals.add(value)

    composed = []       # patterns of the texts joined from parts
    for path, code in all_code.items():
        where = os.path.relpath(path, src)
        joined = {}
        for name, args, at in calls(code, ["MessageBoxA", "Report", "ReportFile", "ReportNamed",
                                           "StringCchCopyA", "StringCchCatA", "StringCchPrintfA",
                                           "JoinText"]):
            line = code.count("\n", 0, at) + 1
            lits = [literal_value(a) for a in args]
            if name in ("MessageBoxA", "Report"):
                if len(args) < 3:
                    continue  # the declaration's own parameter list
                text, caption = (args[1], args[2])
                if lits[1] is not None:
                    note(lits[1])
                    some_message(pattern_of(lits[1]), "%r (%s:%d)" % (lits[1], where, line))
                elif text not in KNOWN_TEXT_VARIABLES and not text.startswith("const char*"):
                    faults.append("%s:%d: a box whose text %r the check cannot tell" % (where, line, text))
                if lits[2] is not None:
                    used_captions.add(lits[2])
                elif caption == "ed->traits->backupPathCaption":
                    used_captions.update(v for v in map(unescape, LITERAL.findall(editions))
                                         if v.endswith(" Backup Path"))
                elif caption not in KNOWN_CAPTION_VARIABLES and not caption.startswith("const char*"):
                    faults.append("%s:%d: a box whose caption %r the check cannot tell"
                                  % (where, line, caption))
            elif name in ("ReportFile", "ReportNamed"):
                if lits[1] is not None:
                    used_captions.add(lits[1])
                if name == "ReportFile" and len(args) == 5:
                    tail, unnamed = lits[3], lits[4]
                    head = None
                elif name == "ReportNamed" and len(args) in (6, 7):
                    head, tail, unnamed = lits[2], lits[4], lits[5]
                else:
                    continue
                if unnamed is not None:
                    note(unnamed)
                    some_message(pattern_of(unnamed), "%r (%s:%d)" % (unnamed, where, line))
                if tail is not None:
                    note(tail)
                    if head is not None:
                        note(head)
                        some_message(re.escape(head.strip()) + " ?" + PLACEHOLDER + " ?" +
                                     re.escape(tail.strip()),
                                     "%r<...>%r (%s:%d)" % (head, tail, where, line))
                    else:
                        some_message(".*" + PLACEHOLDER + " ?" + re.escape(tail.strip()),
                                     "<...>%r (%s:%d)" % (tail, where, line))
                elif head is not None:
                    note(head)
            elif args and args[0] in BUFFERS:
                for value in lits[1:]:
                    if value is None or not value.strip():
                        continue
                    note(value)
                    if name != "JoinText":
                        some_message(pattern_of(value.strip()), "%r (%s:%d)" % (value, where, line))
                if name == "JoinText" and len(args) >= 3:
                    # Its parts in order: a literal as it is, a buffer joined
                    # before as what it holds, anything else as some text.
                    regex, fixed = "", False
                    for arg, value in zip(args[2:], lits[2:]):
                        if value is not None:
                            regex += re.escape(value)
                            fixed = fixed or bool(value.strip())
                        elif arg in joined:
                            regex += joined[arg]
                            fixed = True
                        elif arg != "NULL":
                            regex += ".+?"
                    joined[args[0]] = regex
                    if args[0] == "text" and fixed:
                        composed.append(regex)
                        some_message(regex, "the text joined at %s:%d" % (where, line))

        for value in map(unescape, LITERAL.findall(code)):
            if value.startswith("ERROR") and value not in seen_error_literals:
                faults.append("%s: %r is shown by a call the check does not know" % (where, value))

    for caption in sorted(used_captions - captions):
        faults.append("README.TXT has no message with the caption %r" % caption)
    for caption in sorted(c for c in captions - used_captions if not c.startswith("(")):
        faults.append("README.TXT names a caption %r that the program does not use" % caption)
    for msg in messages:
        if any(re.fullmatch(regex, msg) for regex in composed):
            continue
        for piece in re.split(PLACEHOLDER, msg):
            piece = piece.strip()
            if piece and not any(piece in t for t in texts):
                faults.append("README.TXT explains %r, which the program does not show" % msg)
                break
    return faults
