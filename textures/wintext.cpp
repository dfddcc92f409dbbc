#include "wintext.h"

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

bool AnsiLeadByte(unsigned char c)
{
    return IsDBCSLeadByte(c) != FALSE;
}

bool AnsiWide(const char* text, char16_t* out, size_t cap)
{
    static_assert(sizeof(WCHAR) == sizeof(char16_t), "UTF-16 units");
    if (cap == 0 || cap > 0x7FFFFFFF)
        return false;
    // No flags: the code page's own table, a byte without a character
    // taken as the file calls take it, not refused.
    return MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<WCHAR*>(out), (int)cap) > 0;
}
