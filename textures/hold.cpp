#include "hold.h"

#include <string.h>

#include "files.h"

namespace {

// The first backslash at or after `from`, or NULL.
const char* NextSeparator(const char* from)
{
    for (; *from != '\0'; ++from) {
        if (*from == '\\')
            return from;
    }
    return NULL;
}

// Where the folders of a path begin: after "X:\", after "\\server\share\",
// after a leading "\", or at the start of a relative path.
size_t RootLength(const char* path)
{
    if (path[0] != '\0' && path[1] == ':')
        return path[2] == '\\' ? 3 : 2;
    if (path[0] == '\\' && path[1] == '\\') {
        const char* server = NextSeparator(path + 2);
        if (server == NULL)
            return strlen(path);
        const char* share = NextSeparator(server + 1);
        return share == NULL ? strlen(path) : (size_t)(share - path) + 1;
    }
    return path[0] == '\\' ? 1 : 0;
}

bool CanOpenFolders()
{
    // The high bit is set on Windows 95, 98 and ME.
    return (GetVersion() & 0x80000000u) == 0;
}

enum Step { STEP_HELD, STEP_ABSENT, STEP_LINK, STEP_BUSY };

// Opens one folder of the way, never what a link there points to.
Step HoldOne(HeldFolders* held, const char* path, bool mayBeLink)
{
    // Asked for by name as well: Wine shows a folder link on the name only,
    // never on a handle (Windows shows it on both).
    DWORD named = GetFileAttributesA(path);
    bool open = CanOpenFolders();
    if (open) {
        if (held->count >= (int)ARRAYSIZE(held->handle))
            return STEP_BUSY;
        // Read access, so that the handle takes part in sharing; no delete
        // sharing, so that nobody can rename or delete the folder meanwhile.
        HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                               NULL);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD err = GetLastError();
            return err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED ? STEP_BUSY
                                                                                : STEP_ABSENT;
        }
        held->handle[held->count++] = h;
        DWORD attrs = 0;
        if (!HandleAttributes(h, &attrs))
            return STEP_BUSY;
        if (!(attrs & FILE_ATTRIBUTE_DIRECTORY))
            return STEP_ABSENT;  // a file in the way: what is below it is not there
        if (attrs & FILE_ATTRIBUTE_REPARSE_POINT)
            return mayBeLink ? STEP_HELD : STEP_LINK;
        // The name read again now that it is held: it cannot change any more.
        named = GetFileAttributesA(path);
    }
    if (named == INVALID_FILE_ATTRIBUTES || !(named & FILE_ATTRIBUTE_DIRECTORY))
        return STEP_ABSENT;
    if ((named & FILE_ATTRIBUTE_REPARSE_POINT) && !mayBeLink)
        return STEP_LINK;
    return STEP_HELD;
}

}  // namespace

void InitHeld(HeldFolders* held)
{
    held->count = 0;
}

HoldResult HoldFolderWay(HeldFolders* held, const char* folder, size_t linkable)
{
    char path[FOLDER_CAP];
    if (!CopyText(path, sizeof path, folder))
        return HOLD_DONE;  // no such path can be used: nothing is done below it
    size_t len = strlen(path);
    size_t at = RootLength(path);
    // Each folder from the top down: a rename higher up would move all below.
    while (at < len) {
        const char* next = NextSeparator(path + at);
        size_t end = next == NULL ? len : (size_t)(next - path);
        if (end > at) {
            char saved = path[end];
            path[end] = '\0';
            Step step = HoldOne(held, path, end <= linkable);
            path[end] = saved;
            switch (step) {
            case STEP_HELD: break;
            case STEP_ABSENT: return HOLD_DONE;
            case STEP_LINK: return HOLD_LINK;
            case STEP_BUSY: return HOLD_BUSY;
            }
        }
        at = end + 1;
    }
    return HOLD_DONE;
}

bool HoldPlainFolder(const char* folder, HANDLE* handle)
{
    HeldFolders one;
    InitHeld(&one);
    *handle = INVALID_HANDLE_VALUE;
    if (HoldOne(&one, folder, false) != STEP_HELD || one.count > 1) {
        ReleaseHeld(&one);
        return false;
    }
    if (one.count == 1)
        *handle = one.handle[0];
    return true;
}

void ReleaseHeld(HeldFolders* held)
{
    while (held->count > 0)
        CloseHandle(held->handle[--held->count]);
}

size_t LinkableLength(const char* folder, const char* base)
{
    size_t n = strlen(base);
    if (n == 0 || strlen(folder) < n)
        return 0;
    // Letters compared without regard to case, as file names are; other
    // characters exactly, which at worst allows no link at all.
    for (size_t i = 0; i < n; ++i) {
        char a = folder[i], b = base[i];
        if (a >= 'a' && a <= 'z')
            a = (char)(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = (char)(b - 'a' + 'A');
        if (a != b)
            return 0;
    }
    return folder[n] == '\0' || folder[n] == '\\' ? n : 0;
}
