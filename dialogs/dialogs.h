// The dialogs' commands: the five modal dialogs, each returning when its
// dialog closes (true, or false when the dialog could not be made at all:
// the system is out of resources), and the jobs on files they and the main
// window start, a conversion run and a restore.
#ifndef STEDLITE_DIALOGS_H
#define STEDLITE_DIALOGS_H

#include <windows.h>

struct Edition;

// Conversion dialog "FS98DIALOG1" for one edition (the same template serves both).
bool OpenConversionDialog(Edition* ed, HWND owner);

// A conversion run of `ed` over the conversion list of `dlg` (the
// conversion dialog, or a window holding the same list and tick).
void ConvertListed(Edition* ed, HWND dlg);

// Add-textures dialog "ADDTEXTURE": adds the picked names to the conversion
// list of convDlg.
bool OpenAddTexturesDialog(Edition* ed, HWND convDlg);

// A restore of `ed` whose outcomes are shown as boxes owned by `owner` (the
// main window).
void RestoreAndShow(const Edition* ed, HWND owner);

bool OpenPathsDialog(HWND owner);
bool OpenAboutDialog(HWND owner);
bool OpenConditionsDialog(HWND owner);

#endif
