#include "restore.h"

#include "../app/editions.h"

// TODO(textures): not built yet.
void RestoreFlicker(const Edition*, HWND) {}
