#include "convert.h"

#include "../app/editions.h"

// TODO(textures): not built yet.
void RunConversion(Edition*, HWND) {}
