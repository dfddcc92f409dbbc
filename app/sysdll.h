// DLLs from the system folder only. The program runs elevated from folders
// such as Downloads, where anyone may leave a DLL named like a system one.
#ifndef STEDLITE_APP_SYSDLL_H
#define STEDLITE_APP_SYSDLL_H

#include <windows.h>
#include <commdlg.h>

// Takes the exe's own folder and the current folder out of the DLL search
// for the rest of the process. First thing in WinMain.
void RestrictDllSearch();

// Loads a DLL, by its bare name, from the system folder and nowhere else;
// NULL when it is not there.
HMODULE LoadSystemDll(const char* name);

// GetOpenFileNameA of the system's comdlg32, loaded on first use. FALSE, as
// for a cancelled dialog, when comdlg32 cannot be loaded.
BOOL SystemGetOpenFileName(OPENFILENAMEA* ofn);

#endif
