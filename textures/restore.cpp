#include <windows.h>
#include <strsafe.h>

#include <string.h>

#include "restore.h"

#include "backup.h"
#include "editions.h"
#include "files.h"
#include "hold.h"
#include "remap.h"
#include "outcome.h"
#include "../resources/resource.h"
#include "text.h"
#include "wintext.h"

namespace {

// The backup's first block and the texture's start, compared before anything
// is written; the texture's block has one byte more, to tell a texture longer
// than the backup's first block. The third holds the backup's converted form
// while they are compared, and once that is decided serves as the block the
// rest of a file is read into.
uint8_t g_backupBlock[TEXTURE_SIZE];
uint8_t g_textureBlock[TEXTURE_SIZE + 1];
uint8_t g_convertedBlock[TEXTURE_SIZE];

// One restore: its folders and where its copies are made.
struct Restoring {
    const Reporter* rep;
    const char* backup;
    const char* texture;
    // A folder of the restore's own in the texture folder, made when the
    // first copy is needed: each copy is made there and then renamed into
    // place. A new name in an almost empty folder is found at once, where
    // one in the texture folder would be looked for among all its files.
    char temp[FOLDER_CAP];
    HANDLE tempHeld;
    // The number of the next copy's name in that folder: a name something
    // else took meanwhile is left to it.
    unsigned nextCopy;
    // What the restore's renames are proved against.
    RenameProof proof;
    bool tempMade;
    bool tempTried;
    // Textures left as they are because they are neither their backup nor
    // what a run wrote: counted apart in the end.
    int changed;
};

// A name for the restore's folder that nothing else uses: the plain one
// first, then ones that cannot be guessed ahead.
bool TempFolderName(const char* texture, int attempt, char (&dst)[FOLDER_CAP])
{
    if (attempt == 0)
        return JoinText(dst, sizeof dst, texture, "\\Stedlite.tmp", NULL);
    char leaf[32];
    DWORD mix = (GetTickCount() ^ (GetCurrentProcessId() << 16)) * 2654435761u +
                (DWORD)attempt * 40503u;
    if (FAILED(StringCchPrintfA(leaf, ARRAYSIZE(leaf), "\\Stedlite-%08lX.tmp", (unsigned long)mix)))
        return false;
    return JoinText(dst, sizeof dst, texture, leaf, NULL);
}

// Makes the restore's folder, once. Whatever already stands at a name it
// tries (a file, a folder, a link: left by an interrupted restore or put
// there by someone else) is left alone and another name is taken. The new
// folder is held, so that it cannot be swapped while copies pass through it.
bool EnsureTempFolder(Restoring* r)
{
    if (r->tempMade)
        return true;
    if (r->tempTried)
        return false;
    r->tempTried = true;
    for (int attempt = 0; attempt < 32; ++attempt) {
        if (!TempFolderName(r->texture, attempt, r->temp) || strlen(r->temp) + 16 >= MAX_PATH)
            break;
        if (!CreateDirectoryA(r->temp, NULL)) {
            DWORD err = GetLastError();
            if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS ||
                err == ERROR_ACCESS_DENIED)
                continue;
            break;  // the texture folder itself is not usable
        }
        // The folders above it are held and checked already.
        r->tempMade = HoldPlainFolder(r->temp, &r->tempHeld);
        if (r->tempMade)
            return true;
        // Swapped for something else at once: leave it, take another name.
    }
    r->temp[0] = '\0';
    return false;
}

void RemoveTempFolder(Restoring* r)
{
    if (!r->tempMade)
        return;
    if (r->tempHeld != INVALID_HANDLE_VALUE)
        CloseHandle(r->tempHeld);
    r->tempHeld = INVALID_HANDLE_VALUE;
    r->tempMade = false;
    RemoveDirectoryA(r->temp);
}

// Copies the rest of `from` into `to`, through the third block; false on
// any failure.
bool CopyContents(HANDLE from, HANDLE to)
{
    for (;;) {
        DWORD got = 0;
        if (!ReadBlock(from, g_convertedBlock, sizeof g_convertedBlock, &got))
            return false;
        if (got == 0)
            return true;
        if (!WriteBlock(to, g_convertedBlock, got))
            return false;
    }
}

bool SameBytes(const uint8_t* a, const uint8_t* b, DWORD n)
{
    return n == 0 || memcmp(a, b, n) == 0;
}

// Do the rest of two open files, from where each stands, hold the same
// bytes? Read through the texture's block and the third one, whose contents
// are no longer needed.
bool SameRest(HANDLE a, HANDLE b)
{
    for (;;) {
        DWORD ga = 0, gb = 0;
        if (!ReadBlock(a, g_textureBlock, TEXTURE_SIZE, &ga) ||
            !ReadBlock(b, g_convertedBlock, sizeof g_convertedBlock, &gb) || ga != gb ||
            !SameBytes(g_textureBlock, g_convertedBlock, ga))
            return false;
        if (ga == 0)
            return true;
    }
}

// What stands at a texture's name, against its backup. Only a texture a run
// may have written (the converted backup, or a start of it that a run cut
// short left) may be replaced; anything else there is somebody's only copy.
enum Standing {
    STANDS_NOTHING,    // no file of that name
    STANDS_BACKUP,     // the backup's very bytes: nothing to do
    STANDS_CONVERTED,  // the converted backup, or a start of it
    STANDS_OTHER,      // another file
    STANDS_UNKNOWN,    // cannot be told (in use, a folder in the way)
};

// Does the open backup end where it stands? It is left where it stood.
bool EndsHere(HANDLE from)
{
    uint8_t one;
    DWORD n = 0;
    if (!ReadFile(from, &one, 1, &n, NULL))
        return false;
    if (n == 0)
        return true;
    LONG high = -1;
    SetFilePointer(from, -1, &high, FILE_CURRENT);
    return false;
}

// `from` is the open backup, `got` bytes of it read into g_backupBlock and
// its position just after them; it is left there unless the answer is
// STANDS_BACKUP or STANDS_OTHER.
Standing TextureStanding(const char* dest, HANDLE from, DWORD got)
{
    bool link = false;
    HANDLE file = OpenNoLink(dest, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &link);
    if (link)
        return STANDS_OTHER;
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? STANDS_NOTHING : STANDS_UNKNOWN;
    DWORD have = 0;
    bool read = ReadBlock(file, g_textureBlock, sizeof g_textureBlock, &have);
    // A short backup was read to its end; a whole block may go on.
    bool whole = got == TEXTURE_SIZE;
    Standing standing = STANDS_OTHER;
    if (!read) {
        standing = STANDS_UNKNOWN;
    } else if (have == got && SameBytes(g_textureBlock, g_backupBlock, have) &&
               (!whole || EndsHere(from))) {
        standing = STANDS_BACKUP;
    } else if (whole && have <= TEXTURE_SIZE) {
        // What a run writes: the remapped first block, or a start of it.
        memcpy(g_convertedBlock, g_backupBlock, have);
        RemapBytes(g_convertedBlock, have);
        if (SameBytes(g_textureBlock, g_convertedBlock, have))
            standing = STANDS_CONVERTED;
    } else if (whole && SameBytes(g_textureBlock, g_backupBlock, TEXTURE_SIZE)) {
        // Both longer than a block: the rest decides.
        LONG high = 0;
        if (SetFilePointer(file, TEXTURE_SIZE, &high, FILE_BEGIN) == TEXTURE_SIZE &&
            SameRest(file, from))
            standing = STANDS_BACKUP;
    }
    CloseHandle(file);
    return standing;
}

// The copy takes the place of `dest`: a link standing at `dest` is
// replaced, never written through. Windows 95, 98 and ME, which have no
// links, rename by name, and 98 has no MoveFileEx.
bool ReplaceByName(const char* temp, const char* dest)
{
    if (MoveFileExA(temp, dest, MOVEFILE_REPLACE_EXISTING))
        return true;
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)
        return false;
    DeleteFileA(dest);
    return MoveFileA(temp, dest) != 0;
}

// The backup copied into the restore's folder and renamed into place: the
// texture is never left half written, and gets the backup's bytes,
// attributes and time of last change. The copy is made, renamed, proved
// and, when it is not put in place, removed through the handle it was made
// on, so that nothing put at its name meanwhile is touched.
bool CopyInto(Restoring* r, HANDLE from, DWORD got, DWORD attrs, const FILETIME& changed,
              const char* dest)
{
    if (!EnsureTempFolder(r))
        return false;
    const bool byHandle = CanMoveOpenFiles();
    char temp[FOLDER_CAP];
    HANDLE to = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 32 && to == INVALID_HANDLE_VALUE; ++attempt) {
        char leaf[32];
        if (FAILED(StringCchPrintfA(leaf, ARRAYSIZE(leaf), "\\copy%u.tmp", r->nextCopy)) ||
            !JoinText(temp, sizeof temp, r->temp, leaf, NULL))
            return false;
        to = CreateFileA(temp, GENERIC_WRITE | (byHandle ? DELETE : 0), 0, NULL, CREATE_NEW,
                         attrs ? attrs : FILE_ATTRIBUTE_NORMAL, NULL);
        if (to == INVALID_HANDLE_VALUE) {
            DWORD err = GetLastError();
            if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
                return false;
            ++r->nextCopy;
        }
    }
    if (to == INVALID_HANDLE_VALUE)
        return false;
    bool ok = WriteBlock(to, g_backupBlock, got) && CopyContents(from, to) &&
              SetFileTime(to, NULL, NULL, &changed);
    if (!byHandle) {
        CloseHandle(to);
        if (ok && ReplaceByName(temp, dest))
            return true;
        // Only this restore's own copy is deleted, in its own held folder.
        SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(temp);
        return false;
    }
    bool placed = ok && RenameByHandle(to, dest, true);
    // A rename carried out by the old path would have put whatever stood
    // at the copy's name in the texture's place: that is not counted.
    if (placed && IsOpenFileAt(to, dest, &r->proof)) {
        CloseHandle(to);
        return true;
    }
    // Whatever may stand at this copy's name now is left to it.
    ++r->nextCopy;
    // A read-only copy cannot be deleted until it is not.
    SetAttributesByHandle(to, FILE_ATTRIBUTE_NORMAL);
    DeleteByHandle(to);
    CloseHandle(to);
    return false;
}

// Restores one found backup; false when it was not restored.
bool RestoreOne(Restoring* r, const char* name)
{
    // A name is a name: one that carries path parts would reach outside.
    if (!IsPlainName(name, AnsiLeadByte, AnsiWide)) {
        ReportName(r->rep, IDS_RESTORE_NOT_OPENED, name, OUTCOME_FILE);
        return false;
    }
    char source[FOLDER_CAP];
    char dest[FOLDER_CAP];
    // A path the file calls cannot take is not tried; a cut one would name
    // another file.
    if (r->texture[0] == '\0' || !JoinFilePath(source, r->backup, "\\", name) ||
        !JoinFilePath(dest, r->texture, "\\", name))
        return false;

    // The backup is read through the handle it was checked on: a link, or a
    // file with a second name, could hand the restore another file's bytes.
    // The attributes are those the check read; the time of last change is
    // asked for alone: the whole information record also queries the
    // volume, which costs more than the copy under Wine.
    bool link = false;
    DWORD attrs = 0;
    HANDLE from = OpenNoLink(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &link, NULL,
                             &attrs);
    if (link)
        ReportName(r->rep, IDS_RESTORE_FILE_LINK, name, OUTCOME_FILE);
    if (from == INVALID_HANDLE_VALUE)
        return false;
    FILETIME changed;
    DWORD got = 0;
    bool ok = GetFileTime(from, NULL, NULL, &changed) &&
              ReadBlock(from, g_backupBlock, sizeof g_backupBlock, &got);
    attrs &= FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
             FILE_ATTRIBUTE_ARCHIVE;
    if (ok) {
        switch (TextureStanding(dest, from, got)) {
        case STANDS_BACKUP: break;
        case STANDS_NOTHING:
        case STANDS_CONVERTED: ok = CopyInto(r, from, got, attrs, changed, dest); break;
        case STANDS_OTHER:
            ReportName(r->rep, IDS_RESTORE_CHANGED, name, OUTCOME_FILE);
            ++r->changed;
            ok = false;
            break;
        case STANDS_UNKNOWN: ok = false; break;
        }
    }
    CloseHandle(from);
    return ok;
}

// Which of the restore's folders a way leads to.
enum RestoreFolder { RESTORE_BACKUP_FOLDER, RESTORE_TEXTURE_FOLDER };

// A folder on the way that is a link would carry the restore's writes out
// of the simulator, or take its backups from elsewhere; one that cannot be
// held could be swapped meanwhile. Either way nothing is restored.
bool HoldRestoreWay(const Reporter* rep, HeldFolders* held, RestoreFolder which, const char* folder,
                    size_t linkable)
{
    bool backup = which == RESTORE_BACKUP_FOLDER;
    return HoldWayOrRefuse(held, folder, linkable, rep,
                           backup ? IDS_RESTORE_BACKUP_LINK : IDS_RESTORE_TEXTURE_LINK,
                           backup ? IDS_RESTORE_BACKUP_HELD : IDS_RESTORE_TEXTURE_HELD);
}

// What the restore counts while it goes through the backup folder.
struct RestoreCount {
    Restoring* r;
    int found;
    int failed;
    // The R8 files the folder held when the restore began, for its
    // progress; files that came since are counted on top.
    int total;
    bool stopped;
};

bool CountFound(const WIN32_FIND_DATAA*, void* ctx)
{
    ++*(int*)ctx;
    return true;
}

// Asked before each backup: a stop lands between two files, each copied
// back whole or not begun.
bool RestoreFound(const WIN32_FIND_DATAA* fd, void* ctx)
{
    RestoreCount* count = (RestoreCount*)ctx;
    if (count->total <= count->found)
        count->total = count->found + 1;
    if (!ReportProgress(count->r->rep, count->found, count->total)) {
        count->stopped = true;
        return false;
    }
    ++count->found;
    // A folder, or a link to one, under a backup's name holds no backup:
    // it is named, and counted among what was not copied back.
    if (fd->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        bool link = (fd->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        ReportName(count->r->rep, link ? IDS_RESTORE_FILE_LINK : IDS_RESTORE_FOLDER, fd->cFileName,
                   OUTCOME_FILE);
        ++count->failed;
    } else if (!RestoreOne(count->r, fd->cFileName)) {
        ++count->failed;
    }
    return true;
}

// The end of a restore that left files: those changed since they were
// converted (an add-on or an update put them there, and they stay) counted
// apart from those that could not be copied back, whose advice differs.
void ReportRestoreKept(const Reporter* rep, int found, int changed, int notCopied)
{
    if (changed <= 0) {
        ReportCounts(rep, IDS_RESTORE_PARTLY, notCopied, found, OUTCOME_END);
    } else if (notCopied <= 0) {
        ReportCounts(rep, IDS_RESTORE_KEPT_CHANGED, changed, found, OUTCOME_END);
    } else {
        Outcome end = CountOutcome(IDS_RESTORE_KEPT_BOTH, changed, found, OUTCOME_END);
        end.counts[2] = notCopied;
        ReportOutcome(rep, &end);
    }
}

// Every R8 file of the backup folder restored; the final message, with the
// count of files that stand as their backups again. A folder that is gone,
// or holds no R8 file, has nothing to restore: the plain message, no count.
void RestoreAll(Restoring* r)
{
    // The folder searched once more, names only, so that the progress can
    // say "N of M" (a small part of the copies' cost).
    RestoreCount count = { r, 0, 0, 0, false };
    r->changed = 0;
    ForEachR8(r->backup, CountFound, &count.total, true);
    bool searched = ForEachR8(r->backup, RestoreFound, &count, true);
    int found = count.found;
    int failed = count.failed;
    RemoveTempFolder(r);
    if (!searched) {
        ReportPlain(r->rep, IDS_RESTORE_NOT_SEARCHED, OUTCOME_REFUSED);
    } else if (count.stopped) {
        Outcome end = CountOutcome(IDS_RESTORE_STOPPED, found - failed, count.total, OUTCOME_END);
        end.counts[2] = count.total - found;
        ReportOutcome(r->rep, &end);
    } else if (failed == 0 && found == 0) {
        ReportPlain(r->rep, IDS_RESTORE_DONE, OUTCOME_END);
    } else if (failed == 0 && found == 1) {
        ReportPlain(r->rep, IDS_RESTORE_DONE_ONE, OUTCOME_END);
    } else if (failed == 0) {
        ReportCounts(r->rep, IDS_RESTORE_DONE_MANY, found, 0, OUTCOME_END);
    } else {
        ReportRestoreKept(r->rep, found, r->changed, failed - r->changed);
    }
}

}  // namespace

void RestoreFlicker(const Edition* ed, const Reporter* rep)
{
    // A simulator that was not found has no folder to restore into: paths
    // made from no folder would name the current drive's "\Texture".
    if (ed == NULL || ed->installFolder[0] == '\0')
        return;
    // Read afresh: the record's own field may be from another install folder.
    char folder[FOLDER_CAP];
    if (!ReadStoredBackupFolder(ed, folder, sizeof folder)) {
        ReportPlain(rep, IDS_RESTORE_NOTHING_KEPT, OUTCOME_REFUSED);
        return;
    }
    char textureFolder[FOLDER_CAP];
    if (!TextureFolder(ed, textureFolder))
        textureFolder[0] = '\0';  // every copy is then refused

    // Both folders and every folder above them held still for the whole
    // restore, so that every path built below names the folder checked.
    HeldFolders held;
    InitHeld(&held);
    bool backupHeld = HoldRestoreWay(rep, &held, RESTORE_BACKUP_FOLDER, folder,
                                     LinkableLength(folder, ed->installFolder));
    if (backupHeld && FolderIsGone(folder)) {
        // Gone is not empty: the backups may have gone with a simulator that
        // was moved. Nothing is restored unless its install's own backup
        // folder is taken in its place, and held as the first one was.
        ReleaseHeld(&held);
        backupHeld = ReplaceGoneBackupFolder(ed, rep, IDS_RESTORE_USE_DEFAULT,
                                             IDS_RESTORE_BACKUP_GONE, folder) &&
                     HoldRestoreWay(rep, &held, RESTORE_BACKUP_FOLDER, folder,
                                    LinkableLength(folder, ed->installFolder));
        if (backupHeld && FolderIsGone(folder)) {
            ReportName(rep, IDS_RESTORE_BACKUP_GONE, folder, OUTCOME_REFUSED);
            backupHeld = false;
        }
    }
    if (backupHeld &&
        (textureFolder[0] == '\0' || HoldRestoreWay(rep, &held, RESTORE_TEXTURE_FOLDER,
                                                    textureFolder, strlen(ed->installFolder)))) {
        Restoring r;
        r.rep = rep;
        r.backup = folder;
        r.texture = textureFolder;
        r.temp[0] = '\0';
        r.tempHeld = INVALID_HANDLE_VALUE;
        r.nextCopy = 0;
        InitRenameProof(&r.proof);
        r.tempMade = false;
        r.tempTried = false;
        RestoreAll(&r);
    }
    ReleaseHeld(&held);
}
