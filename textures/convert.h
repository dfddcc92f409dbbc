// A conversion run over the conversion list of one edition's dialog.
#ifndef STEDLITE_CONVERT_H
#define STEDLITE_CONVERT_H

#include <windows.h>

struct Edition;

// Converts every name of list IDC_CONVERT_LIST in `dialog`, in list order.
// Message boxes are owned by `dialog`; control IDC_TICK, if the dialog has
// one, is shown after the first name processed.
void RunConversion(Edition* ed, HWND dialog);

#endif
