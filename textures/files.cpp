#include "files.h"

#include <string.h>

namespace {

// GetFileInformationByHandleEx and its attribute-tag class, from Windows
// Vista on; not in the headers of the XP API level the program is built for.
typedef BOOL(WINAPI* GetInfoByHandleExProc)(HANDLE, int, LPVOID, DWORD);
const int kFileAttributeTagInfo = 9;
struct AttributeTagInfo {
    DWORD attributes;
    DWORD reparseTag;
};

}  // namespace

// The attributes of an open file. The attribute tag comes from the handle
// alone; the whole information record that older systems offer costs a
// volume query more, under Wine about a third of a texture's file work.
bool HandleAttributes(HANDLE file, DWORD* attrs)
{
    static GetInfoByHandleExProc getInfoEx;
    static bool looked;
    if (!looked) {
        looked = true;
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        if (kernel != NULL)
            getInfoEx = reinterpret_cast<GetInfoByHandleExProc>(reinterpret_cast<void (*)()>(
                GetProcAddress(kernel, "GetFileInformationByHandleEx")));
    }
    if (getInfoEx != NULL) {
        AttributeTagInfo tag;
        if (getInfoEx(file, kFileAttributeTagInfo, &tag, sizeof tag)) {
            *attrs = tag.attributes;
            return true;
        }
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return false;
    *attrs = info.dwFileAttributes;
    return true;
}

bool JoinFilePath(char (&dst)[FOLDER_CAP], const char* a, const char* b, const char* c)
{
    return JoinText(dst, sizeof dst, a, b, c) && strlen(dst) < MAX_PATH;
}

bool IsPlainFolder(const char* path)
{
    DWORD attrs = GetFileAttributesA(path);
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

HANDLE OpenNoLink(const char* path, DWORD access, DWORD share, DWORD disposition, bool* link)
{
    *link = false;
    HANDLE file = CreateFileA(path, access, share, NULL, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    // A file this call made is no link; any other may be one.
    if (file == INVALID_HANDLE_VALUE || disposition == CREATE_NEW)
        return file;
    DWORD attrs = 0;
    if (!HandleAttributes(file, &attrs) || (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        *link = (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool ReadBlock(HANDLE file, uint8_t* block, DWORD cap, DWORD* got)
{
    *got = 0;
    while (*got < cap) {
        DWORD n = 0;
        if (!ReadFile(file, block + *got, cap - *got, &n, NULL))
            return false;
        if (n == 0)
            break;  // end of file
        *got += n;
    }
    return true;
}

bool WriteBlock(HANDLE file, const uint8_t* block, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, block, size, &written, NULL) && written == size;
}

bool ForEachR8(const char* folder, R8Visitor each, void* ctx)
{
    char pattern[FOLDER_CAP];
    if (!JoinText(pattern, sizeof pattern, folder, "\\*.r8", NULL))
        return false;
    WIN32_FIND_DATAA fd;
    HANDLE search = FindFirstFileA(pattern, &fd);
    if (search == INVALID_HANDLE_VALUE) {
        // Wine says "invalid name" for a file named as the folder. Any other
        // failure (a path too long for the system, a folder that may not be
        // read) leaves what it holds unknown.
        DWORD err = GetLastError();
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ||
               err == ERROR_NO_MORE_FILES || err == ERROR_DIRECTORY || err == ERROR_INVALID_NAME;
    }
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            each(&fd, ctx);
    } while (FindNextFileA(search, &fd));
    FindClose(search);
    return true;
}
