#include "hold.h"

#include <string.h>

#include "files.h"
#include "wintext.h"

namespace {

enum Step { STEP_HELD, STEP_ABSENT, STEP_LINK, STEP_BUSY };

// Opens one folder of the way, never what a link there points to.
Step HoldOne(HeldFolders* held, const char* path, bool mayBeLink)
{
    // A folder named as a device would open the device, whose read may never
    // return; a path the system may split otherwise than the way was split
    // would hold other folders than those used. Neither can be held: nothing
    // is done below it.
    const char* last = path;
    for (const char* c = path; *c != '\0'; c = NextChar(c, AnsiLeadByte))
        if (*c == '\\' || *c == '/' || *c == ':')
            last = c + 1;
    if (!IsWellFormed(path, AnsiLeadByte) || IsDeviceName(last, AnsiWide))
        return STEP_BUSY;
    // Asked for by name as well: Wine shows a folder link on the name only,
    // never on a handle (Windows shows it on both).
    DWORD named = GetFileAttributesA(path);
    bool open = !IsWindows9x();
    if (open) {
        if (held->count >= (int)ARRAYSIZE(held->handle))
            return STEP_BUSY;
        // Read access, so that the handle takes part in sharing; no delete
        // sharing, so that nobody can rename or delete the folder meanwhile.
        HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD err = GetLastError();
            return err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED ? STEP_BUSY
                                                                                : STEP_ABSENT;
        }
        held->handle[held->count++] = h;
        DWORD attrs = 0;
        if (!HandleFacts(h, &attrs, NULL, NULL))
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
    size_t at = PathRootLength(path, AnsiLeadByte);
    // Each folder from the top down: a rename higher up would move all below.
    while (at < len) {
        const char* next = NextBackslash(path + at, AnsiLeadByte);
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

bool HoldWayOrRefuse(HeldFolders* held, const char* folder, size_t linkable, const Reporter* rep,
                     unsigned linkMessage, unsigned heldMessage)
{
    HoldResult result = HoldFolderWay(held, folder, linkable);
    if (result == HOLD_DONE)
        return true;
    ReportName(rep, result == HOLD_LINK ? linkMessage : heldMessage, folder, OUTCOME_REFUSED);
    return false;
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
    return BaseLength(folder, base, AnsiLeadByte);
}
