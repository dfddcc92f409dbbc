// Message boxes that quote a name. A text that cannot be made whole is
// replaced by one that names nothing: a box is never empty and never shows a
// cut name.
#ifndef STEDLITE_REPORT_H
#define STEDLITE_REPORT_H

#include <windows.h>

// head + name + tail, with the information icon unless another is given;
// `unnamed` when the joined text would not fit.
void ReportNamed(HWND owner, const char* caption, const char* head, const char* name,
                 const char* tail, const char* unnamed, UINT icon = MB_ICONINFORMATION);

// Room for a message that quotes a name, and so for a name read to be
// quoted: longer than any name or path field, so that a name refused for
// its length can still be shown.
enum { REPORT_CAP = 600 };

// "ERROR : The file name <name> is too long.", the name given at its full
// length (one that makes the message longer than REPORT_CAP is not quoted).
void ReportLongName(HWND owner, const char* name);

#endif
