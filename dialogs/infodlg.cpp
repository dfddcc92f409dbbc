#include "dialogs.h"

// TODO(dialogs): not built yet.
void OpenPathsDialog(HWND) {}
void OpenAboutDialog(HWND) {}
void OpenConditionsDialog(HWND) {}
