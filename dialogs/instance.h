// The module whose resources hold every dialog template and icon: the exe
// itself, or a test program linked with the same resources.
#ifndef STEDLITE_INSTANCE_H
#define STEDLITE_INSTANCE_H

#include <windows.h>

// Set once, when the main window's class is registered.
inline HINSTANCE g_hInstance = NULL;

#endif
