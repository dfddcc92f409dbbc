// A conversion run over the conversion list of one edition's dialog.
#ifndef STEDLITE_CONVERT_H
#define STEDLITE_CONVERT_H

#include <windows.h>

struct Edition;

// What the dialog shows while a run works (the wait cursor, the tick): told
// with entry -1 once the folders are checked and again after any recovery,
// then after each entry, with whether it was converted.
typedef void (*RunShow)(HWND dialog, int entry, bool converted);

// Converts each of the `count` names, in their order. Message boxes are
// owned by `dialog`; `show` may be NULL.
void RunConversion(Edition* ed, HWND dialog, const char* const* names, int count, RunShow show);

#endif
