#include "files.h"

#include <stddef.h>
#include <string.h>

#include "filecalls.h"

namespace {

FARPROC SystemLookup(HMODULE module, const char* name)
{
    return GetProcAddress(module, name);
}

}  // namespace

FileCallLookup g_fileCallLookup = SystemLookup;

namespace {

template <typename Proc>
Proc LookUp(const char* module, const char* name)
{
    // Both modules are in every process from its start: GetModuleHandle
    // finds them without a search that a planted DLL could answer.
    HMODULE m = GetModuleHandleA(module);
    return m == NULL
               ? NULL
               : reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(g_fileCallLookup(m, name)));
}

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
    static FileCallLookup lookedWith;
    if (lookedWith != g_fileCallLookup) {
        lookedWith = g_fileCallLookup;
        getInfoEx = LookUp<GetInfoByHandleExProc>("kernel32.dll", "GetFileInformationByHandleEx");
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
                *size = standard.endOfFile.HighPart != 0 ? 0xFFFFFFFFu : standard.endOfFile.LowPart;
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
                  DWORD* size, DWORD* attrs)
{
    *link = false;
    if (size != NULL)
        *size = 0;
    if (attrs != NULL)
        *attrs = 0;
    HANDLE file = CreateFileA(path, access, share, NULL, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    // A file this call made is new and has this one name; any other may be
    // a link, or have a second name elsewhere.
    if (file == INVALID_HANDLE_VALUE || disposition == CREATE_NEW)
        return file;
    DWORD got = 0, links = 0, length = 0;
    if (!HandleFacts(file, &got, &links, &length) || (got & FILE_ATTRIBUTE_REPARSE_POINT) ||
        links != 1) {
        // A count of 0 is a file already deleted: no name to trust either.
        *link = (got & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || links > 1;
        CloseHandle(file);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (size != NULL)
        *size = length;
    if (attrs != NULL)
        *attrs = got;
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

HANDLE OpenToRewrite(const char* path, bool* link, bool* writable, bool* movable)
{
    const DWORD del = CanMoveOpenFiles() ? DELETE : 0;
    // Read-only, or held by someone who shares reading only: read it all
    // the same; a rewrite in place, or a move, then fails as it would have.
    const DWORD tries[] = { GENERIC_READ | GENERIC_WRITE | del, GENERIC_READ | del, GENERIC_READ };
    HANDLE file = INVALID_HANDLE_VALUE;
    for (size_t i = 0; i < ARRAYSIZE(tries); ++i) {
        if (i > 0 && tries[i] == tries[i - 1])
            continue;
        *writable = (tries[i] & GENERIC_WRITE) != 0;
        if (movable != NULL)
            *movable = (tries[i] & DELETE) != 0;
        file = OpenNoLink(path, tries[i], FILE_SHARE_READ, OPEN_EXISTING, link);
        if (file != INVALID_HANDLE_VALUE || *link)
            return file;
        DWORD err = GetLastError();
        if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION)
            return file;
    }
    return file;
}

namespace {

// The classes and records of the by-handle calls, the same for
// SetFileInformationByHandle (Vista on) and ntdll's NtSetInformationFile
// (every NT, XP included); not in the headers of the XP API level.
const int kFileBasicInfo = 0;
const int kFileRenameInfo = 3;
const int kFileDispositionInfo = 4;
const ULONG kNtFileBasicInformation = 4;
const ULONG kNtFileRenameInformation = 10;
const ULONG kNtFileDispositionInformation = 13;

struct BasicInfo {
    LARGE_INTEGER creationTime;  // a zero time is left as it is
    LARGE_INTEGER lastAccessTime;
    LARGE_INTEGER lastWriteTime;
    LARGE_INTEGER changeTime;
    DWORD attributes;
};

struct RenameInfo {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    DWORD fileNameLength;  // in bytes, without the terminating zero
    WCHAR fileName[MAX_PATH + 8];
};

struct DispositionInfo {
    BOOLEAN deleteFile;
};

struct IoStatusBlock {
    union {
        LONG status;
        PVOID pointer;
    };
    ULONG_PTR information;
};

// The records as documented; on i386 the BOOLEAN is padded to 4 for the
// HANDLE after it.
static_assert(offsetof(RenameInfo, rootDirectory) == sizeof(HANDLE) &&
                  offsetof(RenameInfo, fileNameLength) == 2 * sizeof(HANDLE) &&
                  offsetof(RenameInfo, fileName) == 2 * sizeof(HANDLE) + 4,
              "FILE_RENAME_INFORMATION");
static_assert(sizeof(BasicInfo) == 40 && sizeof(IoStatusBlock) == 2 * sizeof(void*),
              "FILE_BASIC_INFORMATION, IO_STATUS_BLOCK");

typedef BOOL(WINAPI* SetInfoByHandleProc)(HANDLE, int, LPVOID, DWORD);
typedef LONG(NTAPI* NtSetInformationFileProc)(HANDLE, IoStatusBlock*, PVOID, ULONG, ULONG);
typedef ULONG(NTAPI* RtlNtStatusToDosErrorProc)(LONG);

struct ByHandleCalls {
    FileCallLookup lookedWith;
    SetInfoByHandleProc setInfo;
    NtSetInformationFileProc ntSetInfo;
    RtlNtStatusToDosErrorProc toDosError;
};

const ByHandleCalls& Calls()
{
    static ByHandleCalls calls;
    if (calls.lookedWith != g_fileCallLookup) {
        calls.lookedWith = g_fileCallLookup;
        calls.setInfo = LookUp<SetInfoByHandleProc>("kernel32.dll", "SetFileInformationByHandle");
        calls.ntSetInfo = LookUp<NtSetInformationFileProc>("ntdll.dll", "NtSetInformationFile");
        calls.toDosError = LookUp<RtlNtStatusToDosErrorProc>("ntdll.dll", "RtlNtStatusToDosError");
    }
    return calls;
}

// One record set on the handle: through kernel32 where it has the call,
// else straight through ntdll, whose record is the same.
bool SetInfo(HANDLE file, int win32Class, ULONG ntClass, void* info, DWORD size)
{
    const ByHandleCalls& calls = Calls();
    if (calls.setInfo != NULL)
        return calls.setInfo(file, win32Class, info, size) != FALSE;
    if (calls.ntSetInfo == NULL) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    IoStatusBlock io = {};
    LONG status = calls.ntSetInfo(file, &io, info, size, ntClass);
    if (status >= 0)
        return true;
    SetLastError(calls.toDosError != NULL ? calls.toDosError(status) : ERROR_ACCESS_DENIED);
    return false;
}

}  // namespace

bool RenameByHandle(HANDLE file, const char* dest, bool replace)
{
    // The system's own form of a full path, which every version takes as
    // it is: "\??\" and the path in UTF-16; a share's "\\server\share\..."
    // is "\??\UNC\server\share\...".
    RenameInfo info = {};
    info.replaceIfExists = replace ? TRUE : FALSE;
    info.rootDirectory = NULL;
    static const WCHAR kPrefix[] = { L'\\', L'?', L'?', L'\\' };
    static const WCHAR kSharePrefix[] = { L'\\', L'?', L'?', L'\\', L'U', L'N', L'C' };
    const bool share = dest[0] == '\\' && dest[1] == '\\';
    const int prefix = share ? (int)ARRAYSIZE(kSharePrefix) : (int)ARRAYSIZE(kPrefix);
    memcpy(info.fileName, share ? kSharePrefix : kPrefix, prefix * sizeof(WCHAR));
    // The share's path keeps one of its two leading backslashes.
    int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, share ? dest + 1 : dest, -1,
                                info.fileName + prefix, (int)ARRAYSIZE(info.fileName) - prefix);
    if (n <= 1) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    info.fileNameLength = (DWORD)(prefix + n - 1) * sizeof(WCHAR);
    return SetInfo(file, kFileRenameInfo, kNtFileRenameInformation, &info, sizeof info);
}

bool SetAttributesByHandle(HANDLE file, DWORD attrs)
{
    BasicInfo info = {};
    info.attributes = attrs;
    return SetInfo(file, kFileBasicInfo, kNtFileBasicInformation, &info, sizeof info);
}

bool DeleteByHandle(HANDLE file)
{
    DispositionInfo info = { TRUE };
    return SetInfo(file, kFileDispositionInfo, kNtFileDispositionInformation, &info, sizeof info);
}

namespace {

typedef LONG(NTAPI* NtQueryInformationFileProc)(HANDLE, IoStatusBlock*, PVOID, ULONG, ULONG);
const ULONG kNtFileInternalInformation = 6;

// The file's number on its volume. ntdll's internal-information record
// comes from the handle alone; the whole record also queries the volume,
// which under Wine costs more than the rest of a texture's file work.
bool FileNumber(HANDLE file, ULONGLONG* number)
{
    static NtQueryInformationFileProc query;
    static FileCallLookup lookedWith;
    if (lookedWith != g_fileCallLookup) {
        lookedWith = g_fileCallLookup;
        query = LookUp<NtQueryInformationFileProc>("ntdll.dll", "NtQueryInformationFile");
    }
    if (query != NULL) {
        IoStatusBlock io = {};
        LARGE_INTEGER index;
        if (query(file, &io, &index, sizeof index, kNtFileInternalInformation) >= 0) {
            *number = (ULONGLONG)index.QuadPart;
            return true;
        }
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return false;
    *number = ((ULONGLONG)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    return true;
}

}  // namespace

void InitRenameProof(RenameProof* proof)
{
    proof->volumeKnown = false;
    proof->volume = 0;
}

bool IsOpenFileAt(HANDLE file, const char* path, RenameProof* proof)
{
    // Its attributes only: the open takes no part in sharing, so a program
    // holding the file neither makes the proof fail nor is disturbed.
    HANDLE there = CreateFileA(path, FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (there == INVALID_HANDLE_VALUE)
        return false;
    bool same = false;
    if (!proof->volumeKnown) {
        // The first proof of a job compares the volumes too, and keeps the
        // one they share.
        BY_HANDLE_FILE_INFORMATION a, b;
        same = GetFileInformationByHandle(file, &a) && GetFileInformationByHandle(there, &b) &&
               a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
               a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
        if (same) {
            proof->volumeKnown = true;
            proof->volume = a.dwVolumeSerialNumber;
        }
    } else {
        // The same volume still: the job's folders are held, each of its
        // files is opened without following a link straight in one of them,
        // and a rename never leaves its volume. The numbers decide.
        ULONGLONG a = 0, b = 0;
        same = FileNumber(file, &a) && FileNumber(there, &b) && a == b;
    }
    CloseHandle(there);
    return same;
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

bool SameFile(const char* a, const char* b, RenameProof* proof)
{
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!FileId(a, &ia) || !FileId(b, &ib))
        return false;
    bool oneVolume = ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber;
    if (oneVolume && proof != NULL) {
        proof->volumeKnown = true;
        proof->volume = ia.dwVolumeSerialNumber;
    }
    return oneVolume && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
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

bool ForEachR8(const char* folder, R8Visitor each, void* ctx, bool folders)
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
        if ((folders || !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) && !each(&fd, ctx))
            break;
    } while (FindNextFileA(search, &fd));
    FindClose(search);
    return true;
}
