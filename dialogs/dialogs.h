// The five modal dialogs. Each returns when its dialog closes.
#ifndef STEDLITE_DIALOGS_H
#define STEDLITE_DIALOGS_H

#include <windows.h>

struct Edition;

// Conversion dialog "FS98DIALOG1" for one edition (the same template serves both).
void OpenConversionDialog(Edition* ed, HWND owner);

// Add-textures dialog "ADDTEXTURE": adds the picked names to the conversion
// list of convDlg.
void OpenAddTexturesDialog(Edition* ed, HWND convDlg);

void OpenPathsDialog(HWND owner);
void OpenAboutDialog(HWND owner);
void OpenConditionsDialog(HWND owner);

#endif
