#include "earlier.h"

#include <strsafe.h>

#include <stdlib.h>
#include <string.h>

#include "../resources/resource.h"
#include "files.h"

namespace {

// The entry's "already kept" kept for the question; anything else, and
// that too once there is no room for it, goes on as before.
void GatherReplaced(void* ctx, const Outcome* what)
{
    Replaced* r = (Replaced*)ctx;
    if (what != NULL && what->message == IDS_OTHER_BACKUP && what->kind == OUTCOME_FILE) {
        if (r->entries == NULL && r->cap > 0)
            r->entries = (int*)malloc((size_t)r->cap * sizeof *r->entries);
        if (r->entries != NULL && r->count < r->cap) {
            r->entries[r->count++] = r->current;
            return;
        }
    }
    ReportOutcome(r->outer, what);
}

void PassStep(void* ctx, int entry, bool converted)
{
    ReportStep(((Replaced*)ctx)->outer, entry, converted);
}

bool PassProgress(void* ctx, int done, int total)
{
    return ReportProgress(((Replaced*)ctx)->outer, done, total);
}

bool PassAsk(void* ctx, const Outcome* question)
{
    return AskYesNo(((Replaced*)ctx)->outer, question);
}

}  // namespace

void InitReplaced(Replaced* r, const Reporter* outer, int listed)
{
    Reporter rep = { (void*)r, GatherReplaced, PassStep, PassProgress, PassAsk };
    r->rep = rep;
    r->outer = outer;
    r->current = 0;
    r->entries = NULL;
    r->count = 0;
    r->cap = listed > 0 ? listed : 0;
}

void FreeReplaced(Replaced* r)
{
    free(r->entries);
    r->entries = NULL;
    r->count = 0;
}

bool EarlierFolderPath(const char* backupFolder, char (&folder)[FOLDER_CAP], const char** leaf)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[64];
    if (FAILED(StringCchPrintfA(stamp, ARRAYSIZE(stamp),
                                "Earlier originals %04u-%02u-%02u %02u%02u", now.wYear, now.wMonth,
                                now.wDay, now.wHour, now.wMinute)))
        return false;
    size_t lead = strlen(backupFolder) + 1;
    for (int n = 1; n < 1000; ++n) {
        char name[80];
        HRESULT hr = n == 1 ? StringCchCopyA(name, ARRAYSIZE(name), stamp)
                            : StringCchPrintfA(name, ARRAYSIZE(name), "%s (%d)", stamp, n);
        // Room for a backup's name below it as well.
        if (FAILED(hr) || !JoinFilePath(folder, backupFolder, "\\", name) ||
            strlen(folder) + NAME_CAP >= MAX_PATH)
            return false;
        // Anything at the name, a file, a folder or a link, takes it.
        if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES &&
            GetLastError() == ERROR_FILE_NOT_FOUND) {
            *leaf = folder + lead;
            return true;
        }
    }
    return false;
}

bool AskKeepEarlier(const Reporter* rep, const Replaced* r, const char* const* names,
                    const char* leaf)
{
    char list[ASKED_NAMES * (NAME_CAP + 2)];
    list[0] = '\0';
    size_t used = 0;
    int listed = 0;
    for (; listed < r->count && listed < ASKED_NAMES; ++listed) {
        if (!JoinText(list + used, sizeof list - used, listed > 0 ? ", " : NULL,
                      names[r->entries[listed]], NULL))
            break;
        used += strlen(list + used);
    }
    Outcome ask = TwoNamedOutcome(IDS_KEEP_EARLIER, list, leaf, OUTCOME_REFUSED);
    ask.counts[0] = r->count;
    ask.counts[1] = r->count - listed;
    return AskYesNo(rep, &ask);
}

bool MoveEarlierBackup(const char* backupPath, const char* folder, const char* name,
                       RenameProof* proof)
{
    char destination[FOLDER_CAP];
    if (!JoinFilePath(destination, folder, "\\", name))
        return false;
    // Moved by the handle it was checked on (no link, one name), never over
    // a file there, and proved to stand at its new name: a rename carried
    // out by the old path would have moved whatever was put there since.
    // Where open files cannot be moved (Windows 95, 98 and ME, which have
    // no links) it is let go and moved by name.
    bool link = false;
    bool writable = false;
    bool movable = false;
    HANDLE file = OpenToRewrite(backupPath, &link, &writable, &movable);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (!CanMoveOpenFiles()) {
        CloseHandle(file);
        return MoveFileA(backupPath, destination) != FALSE;
    }
    bool moved = movable && RenameByHandle(file, destination, false) &&
                 IsOpenFileAt(file, destination, proof);
    CloseHandle(file);
    return moved;
}

void ReportNotReplaced(const Reporter* rep, const Replaced* r, int from, const char* const* names)
{
    for (int i = from; i < r->count; ++i)
        ReportName(rep, IDS_OTHER_BACKUP, names[r->entries[i]], OUTCOME_LISTED);
}
