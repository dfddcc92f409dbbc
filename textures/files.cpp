#include "files.h"

#include <string.h>

#include "lookup.h"

namespace {

// GetFileInformationByHandleEx and its attribute-tag class, from Windows
// Vista on; not in the headers of the XP API level the program is built for.
typedef BOOL(WINAPI* GetInfoByHandleExProc)(HANDLE, int, LPVOID, DWORD);
const int kFileAttributeTagInfo = 9;
const int kFileStandardInfo = 1;
struct AttributeTagInfo {
    DWORD attributes;
    DWORD reparseTag;
};
struct StandardInfo {
    LARGE_INTEGER allocationSize;
    LARGE_INTEGER endOfFile;
    DWORD numberOfLinks;
    BOOLEAN deletePending;
    BOOLEAN directory;
};

GetInfoByHandleExProc InfoByHandleEx()
{
    static GetInfoByHandleExProc getInfoEx;
    static bool looked;
    if (!looked) {
        looked = true;
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        if (kernel != NULL)
            getInfoEx = LookUp<GetInfoByHandleExProc>(kernel, "GetFileInformationByHandleEx");
    }
    return getInfoEx;
}

}  // namespace

// The attribute tag and the standard record come from the handle alone,
// each asked for only when wanted; the whole record older systems offer
// also queries the volume, under Wine about a third of a texture's file
// work.
bool HandleFacts(HANDLE file, DWORD* attrs, DWORD* links, DWORD* size)
{
    GetInfoByHandleExProc getInfoEx = InfoByHandleEx();
    if (getInfoEx != NULL) {
        AttributeTagInfo tag;
        StandardInfo standard;
        bool wantStandard = links != NULL || size != NULL;
        if (getInfoEx(file, kFileAttributeTagInfo, &tag, sizeof tag) &&
            (!wantStandard || getInfoEx(file, kFileStandardInfo, &standard, sizeof standard))) {
            *attrs = tag.attributes;
            if (links != NULL)
                *links = standard.numberOfLinks;
            if (size != NULL)
                *size = standard.endOfFile.HighPart != 0 ? 0xFFFFFFFFu
                                                         : standard.endOfFile.LowPart;
            return true;
        }
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return false;
    *attrs = info.dwFileAttributes;
    if (links != NULL)
        *links = info.nNumberOfLinks;
    if (size != NULL)
        *size = info.nFileSizeHigh != 0 ? 0xFFFFFFFFu : info.nFileSizeLow;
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

HANDLE OpenNoLink(const char* path, DWORD access, DWORD share, DWORD disposition, bool* link,
                  DWORD* size)
{
    *link = false;
    if (size != NULL)
        *size = 0;
    HANDLE file = CreateFileA(path, access, share, NULL, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    // A file this call made is new and has this one name; any other may be
    // a link, or have a second name elsewhere.
    if (file == INVALID_HANDLE_VALUE || disposition == CREATE_NEW)
        return file;
    DWORD attrs = 0, links = 0, length = 0;
    if (!HandleFacts(file, &attrs, &links, &length) || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) ||
        links != 1) {
        // A count of 0 is a file already deleted: no name to trust either.
        *link = (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || links > 1;
        CloseHandle(file);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (size != NULL)
        *size = length;
    return file;
}

bool IsWindows9x()
{
    // The high bit is set on Windows 95, 98 and ME.
    return (GetVersion() & 0x80000000u) != 0;
}

bool CanMoveOpenFiles()
{
    // Windows 95, 98 and ME refuse FILE_SHARE_DELETE as an invalid parameter.
    return !IsWindows9x();
}

HANDLE OpenToRewrite(const char* path, bool* link, bool* writable)
{
    const DWORD share = FILE_SHARE_READ | (CanMoveOpenFiles() ? FILE_SHARE_DELETE : 0);
    *writable = true;
    HANDLE file = OpenNoLink(path, GENERIC_READ | GENERIC_WRITE, share, OPEN_EXISTING, link);
    if (file != INVALID_HANDLE_VALUE || *link)
        return file;
    // Read-only, or held by someone who shares reading only: read it all
    // the same; a rewrite in place then fails as it would have.
    DWORD err = GetLastError();
    if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION)
        return file;
    *writable = false;
    return OpenNoLink(path, GENERIC_READ, share, OPEN_EXISTING, link);
}

bool IsFile(const char* path)
{
    DWORD attrs = GetFileAttributesA(path);
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// The identity of an existing file or folder; false when it cannot be opened.
bool FileId(const char* path, BY_HANDLE_FILE_INFORMATION* info)
{
    // Backup semantics open folders as well as files.
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = GetFileInformationByHandle(h, info) != FALSE;
    CloseHandle(h);
    return ok;
}

}  // namespace

bool SameFile(const char* a, const char* b)
{
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return FileId(a, &ia) && FileId(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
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
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !each(&fd, ctx))
            break;
    } while (FindNextFileA(search, &fd));
    FindClose(search);
    return true;
}
