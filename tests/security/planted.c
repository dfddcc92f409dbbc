/* Stands in for a DLL an attacker leaves beside Stedlite.exe under a system
   DLL's name. Loading it is the fault: its DllMain leaves a marker file
   beside itself, named after the DLL and the process that loaded it. */
#include <windows.h>
#include <strsafe.h>

static const char* BaseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    return base;
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char dll[MAX_PATH], exe[MAX_PATH], marker[3 * MAX_PATH];
    DWORD dllLength = GetModuleFileNameA(self, dll, MAX_PATH);
    DWORD exeLength = GetModuleFileNameA(NULL, exe, MAX_PATH);
    if (dllLength == 0 || dllLength >= MAX_PATH || exeLength == 0 || exeLength >= MAX_PATH)
        return TRUE;
    const char* dllName = BaseName(dll);
    char folder[MAX_PATH];
    if (FAILED(StringCchCopyNA(folder, MAX_PATH, dll, (size_t)(dllName - dll))) ||
        FAILED(StringCchPrintfA(marker, ARRAYSIZE(marker), "%s%s loaded by %s.marker", folder,
                                dllName, BaseName(exe))))
        return TRUE;
    HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(file, exe, exeLength, &written, NULL);
        CloseHandle(file);
    }
    return TRUE;
}
