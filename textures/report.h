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

// "ERROR : The file name <name> is too long." for entry `index` of a list
// box, the name read at its full length.
void ReportLongName(HWND owner, HWND list, int index);

#endif
