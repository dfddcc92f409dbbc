// Copying an edition's backed-up textures back into the simulator.
#ifndef STEDLITE_RESTORE_H
#define STEDLITE_RESTORE_H

#include <windows.h>

struct Edition;

void RestoreFlicker(const Edition* ed, HWND owner);

#endif
