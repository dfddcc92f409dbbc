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

// Is `name` a file name and nothing more: not empty, not "." or "..", and
// without a backslash, slash or colon, which would make a path of it
// (a folder, a drive, a stream)?
bool IsPlainName(const char* name);

// Is `folder` an absolute folder the program may compose paths from? A drive
// letter and colon, alone or followed by a backslash ("C:", "C:\FS98"), or a
// network share ("\\server\share..."). Relative and drive-relative
// ("C:FS98") values depend on the current folder, quoted or space-led values
// name no folder at all, and a trailing space is dropped by the system from
// the folder itself but not from the paths made with it, so those would name
// another folder: all are refused, as are "\\?\" and "\\.\" device paths
// and the characters no name may hold.
bool IsAbsoluteFolder(const char* folder);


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
