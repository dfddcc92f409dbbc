#include "dialogs.h"

// TODO(dialogs): not built yet.
void OpenAddTexturesDialog(Edition*, HWND) {}
