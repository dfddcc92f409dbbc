// How the file layer finds the system calls it looks up at run time
// (kernel32's SetFileInformationByHandle and GetFileInformationByHandleEx,
// which Windows XP and 2000 lack, and ntdll's calls that stand in for them
// there). Each is looked up at its first use, again only if this changes.
#ifndef STEDLITE_FILECALLS_H
#define STEDLITE_FILECALLS_H

#include <windows.h>

// The program never changes it: GetProcAddress on a module that is already
// loaded. A test points it at a lookup that finds no Vista call, and so runs
// under Wine, which has them, the path XP takes.
typedef FARPROC (*FileCallLookup)(HMODULE module, const char* name);
extern FileCallLookup g_fileCallLookup;

#endif
