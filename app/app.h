// Process-wide state of the program and the main window's entry points.
#ifndef STEDLITE_APP_H
#define STEDLITE_APP_H

#include <windows.h>

// Instance whose resources hold every template and icon.
extern HINSTANCE g_hInstance;

// Registers class "Flicker". False when the system refuses it.
bool RegisterMainClass(HINSTANCE instance);

// Creates the centred main window (detection runs while it is created).
HWND CreateMainWindow(HINSTANCE instance);

// Runs the message loop until the quit message; returns its word parameter.
int RunMessageLoop();

#endif
