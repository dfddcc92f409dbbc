// The only DLLs the exe imports are KnownDLLs, which Windows always takes
// from the system folder. Everything else is loaded here, by the system
// folder's path, so that a DLL planted beside the exe is never run.
#include "sysdll.h"

#include <strsafe.h>

#include "../textures/lookup.h"

namespace {

typedef BOOL(WINAPI* SetDefaultDllDirectoriesProc)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryAProc)(LPCSTR);
typedef BOOL(APIENTRY* GetOpenFileNameAProc)(LPOPENFILENAMEA);

// Not in the headers for the XP API level the program is built for.
const DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

HMODULE Kernel32()
{
    return GetModuleHandleA("kernel32.dll");
}

// A DLL by the system folder's full path, for systems whose loader knows no
// LOAD_LIBRARY_SEARCH_SYSTEM32 (Windows 98 to 7 without its update).
HMODULE LoadSystemDllByPath(const char* name)
{
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, ARRAYSIZE(path));
    if (length == 0 || length >= ARRAYSIZE(path))
        return NULL;
    if (FAILED(StringCchCatA(path, ARRAYSIZE(path), "\\")) ||
        FAILED(StringCchCatA(path, ARRAYSIZE(path), name)))
        return NULL;
    // The altered search makes the DLL's own imports come from its folder
    // too, rather than from the exe's.
    return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void RestrictDllSearch()
{
    HMODULE kernel = Kernel32();
    if (kernel == NULL)
        return;
    // Windows 8 on, and Vista and 7 with their update: system folder only.
    SetDefaultDllDirectoriesProc setDefault =
        LookUp<SetDefaultDllDirectoriesProc>(kernel, "SetDefaultDllDirectories");
    if (setDefault != NULL && setDefault(kSearchSystem32))
        return;
    // XP SP1 on: at least the current folder is out of the search.
    SetDllDirectoryAProc setDirectory = LookUp<SetDllDirectoryAProc>(kernel, "SetDllDirectoryA");
    if (setDirectory != NULL)
        setDirectory("");
}

HMODULE LoadSystemDll(const char* name)
{
    // The flag is known wherever SetDefaultDllDirectories is; a loader that
    // does not know it refuses it with ERROR_INVALID_PARAMETER (and one from
    // before the flag existed might not refuse it at all).
    HMODULE kernel = Kernel32();
    if (kernel != NULL && GetProcAddress(kernel, "SetDefaultDllDirectories") != NULL) {
        HMODULE module = LoadLibraryExA(name, NULL, kSearchSystem32);
        if (module != NULL || GetLastError() != ERROR_INVALID_PARAMETER)
            return module;
    }
    return LoadSystemDllByPath(name);
}

BOOL SystemGetOpenFileName(OPENFILENAMEA* ofn)
{
    // Loaded once and kept: the dialog's DLLs stay for the process's life.
    static GetOpenFileNameAProc getOpenFileName;
    if (getOpenFileName == NULL) {
        HMODULE comdlg = LoadSystemDll("comdlg32.dll");
        if (comdlg == NULL)
            return FALSE;
        getOpenFileName = LookUp<GetOpenFileNameAProc>(comdlg, "GetOpenFileNameA");
        if (getOpenFileName == NULL)
            return FALSE;
    }
    return getOpenFileName(ofn);
}
