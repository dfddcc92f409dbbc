#include "regtext.h"

#include "text.h"

bool ReadRegText(HKEY key, const char* name, char* dst, size_t cap)
{
    if (dst == NULL || cap == 0)
        return false;
    dst[0] = '\0';
    DWORD type = 0;
    DWORD got = (DWORD)cap;
    LONG rc = RegQueryValueExA(key, name, NULL, &type, (BYTE*)dst, &got);
    if (rc != ERROR_SUCCESS || type != REG_SZ) {
        // ERROR_MORE_DATA leaves unspecified bytes behind: clear them.
        dst[0] = '\0';
        return false;
    }
    return TerminateRegText(dst, cap, got);
}

bool ReadRegTextAt(HKEY root, const char* subkey, const char* name, char* dst, size_t cap)
{
    if (dst != NULL && cap > 0)
        dst[0] = '\0';
    HKEY key = NULL;
    if (RegOpenKeyExA(root, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    bool ok = ReadRegText(key, name, dst, cap);
    RegCloseKey(key);
    return ok;
}
