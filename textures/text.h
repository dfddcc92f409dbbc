// Bounded text joins for paths, names and registry data.
// No <windows.h> here: the same code builds natively for fuzzing and benchmarks.
#ifndef STEDLITE_TEXT_H
#define STEDLITE_TEXT_H

#include <stddef.h>

// Capacity of every folder and path field, terminator included.
enum { FOLDER_CAP = 300 };
// Capacity of a texture name field, terminator included.
enum { NAME_CAP = 32 };

// Copies src into dst. A text that does not fit is refused, never cut: a cut
// path names another file. On refusal dst holds "" and the result is false.
bool CopyText(char* dst, size_t cap, const char* src);

// dst = a + b + c (any of them may be NULL for nothing). Same refusal rule.
bool JoinText(char* dst, size_t cap, const char* a, const char* b, const char* c);

// A registry read offered `cap` bytes and returned `got` of them into buf.
// Stored text may or may not carry its terminating zero; the text ends at the
// first zero or at the byte count. Text that left no room for its terminator
// (it filled the whole field) is refused. Empty text is refused as well: an
// empty folder is no folder. On refusal buf holds "" and the result is false.
bool TerminateRegText(char* buf, size_t cap, size_t got);

// Does this byte begin a character of two bytes in the code page the text
// is in? The Windows callers pass the system's own test (IsDBCSLeadByte).
// In code pages 932, 936, 949 and 950 the second byte of many characters is
// the byte of a backslash (katakana SO is 83 5C) or of a letter, so text is
// read a character at a time, never a byte: a second byte is never a
// separator, and never a letter to fold or compare.
typedef bool (*LeadByteTest)(unsigned char c);

// The character after the one `c` points at: two bytes on for a lead byte
// with a byte after it, else one. Not called on the terminator.
const char* NextChar(const char* c, LeadByteTest isLead);

// Can the system read `text` a character at a time as these helpers do?
// The second byte of a character lies at 0x40 or above in every double-byte
// code page: text with a lead byte before a lower byte, or at its end, may
// be split otherwise by the system (a slash or colon taken for a second
// byte here and not there), and is refused by the checks below.
bool IsWellFormed(const char* text, LeadByteTest isLead);

// The system's own conversion of `text` (zero-terminated) to UTF-16, its
// terminator included, as its file calls make it (MultiByteToWideChar in
// the ANSI code page on Windows); false when it does not fit `cap` units.
// A name is decided on what the system will open, not on its bytes: the
// same byte is a letter in one code page and a superscript digit in
// another, and in some code pages that digit is two bytes.
typedef bool (*WideText)(const char* text, char16_t* out, size_t cap);

// Is `name` a file name and nothing more: not empty, not "." or "..",
// without a backslash, slash or colon, which would make a path of it
// (a folder, a drive, a stream), and no device name?
bool IsPlainName(const char* name, LeadByteTest isLead, WideText toWide);

// Does the system take `name` (one component of a path, in UTF-16) for a
// device: CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 (the superscript one,
// two and three, U+00B9, U+00B2 and U+00B3, count as digits there too),
// CONIN$ or CONOUT$, in any case? The system looks only at what comes
// before the first dot or colon, less the spaces that end it: "aux.r8",
// "NUL.txt.R8" and "Com1 .r8" are devices too. Opening one opens the
// device, whose read may never return.
bool IsDeviceNameW(const char16_t* name);

// The same of `name` as the system converts it. A name that cannot be
// converted into a path field's room counts as a device: what it would
// open is not known.
bool IsDeviceName(const char* name, WideText toWide);

// Is `folder` an absolute folder the program may compose paths from? A drive
// letter and colon, alone or followed by a backslash ("C:", "C:\FS98"), or a
// network share ("\\server\share..."). Relative and drive-relative
// ("C:FS98") values depend on the current folder, quoted or space-led values
// name no folder at all, and a trailing space is dropped by the system from
// the folder itself but not from the paths made with it, so those would name
// another folder: all are refused, as are "\\?\" and "\\.\" device paths
// and the characters no name may hold.
bool IsAbsoluteFolder(const char* folder, LeadByteTest isLead);

// The splitting of a path into its folders, for the holding of its way.
// Where the folders of `path` begin: after "X:\", after "\\server\share\",
// after a leading "\", or at 0 for a relative path.
size_t PathRootLength(const char* path, LeadByteTest isLead);

// The first backslash at or after `from` (which starts a character), or
// NULL.
const char* NextBackslash(const char* from, LeadByteTest isLead);

// The length of `base` when `folder` is `base` itself or lies below it,
// else 0. Letters are compared without regard to case, as file names are;
// other characters (two-byte ones whole) exactly, which at worst finds no
// match.
size_t BaseLength(const char* folder, const char* base, LeadByteTest isLead);

// ---- Counts as a reader sees them ----

// Room for any int written out with its separators and sign, terminator
// included: "-2,147,483,648".
enum { COUNT_CAP = 16 };

// n in decimal, a comma between each group of three digits: "2,014",
// "999", "-1,000". Refused (and "") when it does not fit.
bool FormatCount(char* dst, size_t cap, int n);

// `format` with each "%d", in order, replaced by the next of the `count`
// numbers of `counts` as FormatCount writes it, and "%%" by "%". Any other
// conversion, or a "%d" past the last number, is refused, as is a text that
// does not fit; on refusal dst holds "".
bool FillCounts(char* dst, size_t cap, const char* format, const int* counts, int count);

#endif
