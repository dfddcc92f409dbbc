#include "dialogs.h"

// TODO(dialogs): not built yet.
void OpenConversionDialog(Edition*, HWND) {}
