#include <windows.h>
#include <strsafe.h>

#include <string.h>

#include "convert.h"

#include "backup.h"
#include "converted.h"
#include "earlier.h"
#include "editions.h"
#include "files.h"
#include "hold.h"
#include "remap.h"
#include "spelling.h"
#include "outcome.h"
#include "recovery.h"
#include "../resources/resource.h"
#include "text.h"
#include "wintext.h"

namespace {

// What a run decides once, before it touches anything.
struct RunFolders {
    char texture[FOLDER_CAP];  // install folder + "\Texture"
    // The backup folder exists and is not the texture folder: only then can
    // a move into it back anything up.
    bool backupUsable;
    // Both folders and every folder above them, for the whole run.
    HeldFolders held;
    // The names the texture folder holds in more than one spelling.
    Spellings spellings;
    // What the run's renames are proved against.
    RenameProof proof;
};

// A texture whose name is already backed up was left in place by its move.
// That backup is then the only copy of whatever it holds.
enum KeptBackup { KEPT_NONE, KEPT_OTHER, KEPT_THIS, KEPT_LINK, KEPT_START };

// Is the backup at `path` this very texture, untouched (after a restore) or
// converted (a second run)? Only then may the texture be rewritten where it
// stands; over any other backup it would lose its only copy. A backup that
// is a start of the untouched texture (empty included) is what a move cut
// short leaves (a full drive, a power cut while the move copied it to
// another drive): it is made whole from the texture, through the handle it
// was checked on, and the texture is then this backup's. `block` is the
// texture as read, still untouched.
KeptBackup CompareKeptBackup(const char* path, const uint8_t* block)
{
    bool link = false;
    bool writable = false;
    HANDLE file = OpenToRewrite(path, &link, &writable);
    if (link)
        return KEPT_LINK;
    // A file it may not read is kept all the same.
    if (file == INVALID_HANDLE_VALUE)
        return IsFile(path) ? KEPT_OTHER : KEPT_NONE;
    uint8_t chunk[4096];
    bool same = true;       // the texture is the backup, e.g. after a restore
    bool converted = true;  // the texture is the backup's converted form
    DWORD at = 0;
    bool read = true;
    while (at < TEXTURE_SIZE && (same || converted)) {
        DWORD n = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &n, NULL)) {
            read = false;
            break;
        }
        if (n == 0)
            break;
        if (n > TEXTURE_SIZE - at)
            n = TEXTURE_SIZE - at;
        for (DWORD i = 0; i < n; ++i) {
            same = same && chunk[i] == block[at + i];
            converted = converted && RemappedValue(chunk[i]) == block[at + i];
        }
        at += n;
    }
    KeptBackup kept = at == TEXTURE_SIZE && (same || converted) ? KEPT_THIS : KEPT_OTHER;
    if (kept == KEPT_OTHER && read && same && at < TEXTURE_SIZE) {
        // Whole now, or left a start of the texture again for the next run.
        LONG high = 0;
        if (writable && SetFilePointer(file, 0, &high, FILE_BEGIN) == 0 &&
            WriteBlock(file, block, TEXTURE_SIZE))
            kept = KEPT_THIS;
        else
            kept = KEPT_START;
    }
    CloseHandle(file);
    return kept;
}

// Which of the run's folders a way leads to.
enum RunFolder { RUN_TEXTURE_FOLDER, RUN_BACKUP_FOLDER };

// The folder's way held; a link on it, or a folder that cannot be held, is
// reported and nothing is done.
bool HoldRunWay(const Reporter* rep, RunFolders* run, RunFolder which, const char* folder,
                size_t linkable)
{
    bool texture = which == RUN_TEXTURE_FOLDER;
    return HoldWayOrRefuse(&run->held, folder, linkable, rep,
                           texture ? IDS_RUN_TEXTURE_LINK : IDS_RUN_BACKUP_LINK,
                           texture ? IDS_RUN_TEXTURE_HELD : IDS_RUN_BACKUP_HELD);
}

// The backup folder itself, held and checked on its own handle before
// anything moves into it; made first when it is not there (a folder the
// dialog could not make, and so did not store, may be there by now). One that cannot be held is not used:
// checked by name only, it could be swapped between the check and the moves.
bool HoldBackupFolder(RunFolders* run, const char* folder)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!HoldPlainFolder(folder, &handle)) {
        if (GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES ||
            !CreateDirectoryA(folder, NULL) || !HoldPlainFolder(folder, &handle))
            return false;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return true;  // a system that cannot hold folders: checked by name
    if (run->held.count >= (int)ARRAYSIZE(run->held.handle)) {
        CloseHandle(handle);
        return false;
    }
    run->held.handle[run->held.count++] = handle;
    return true;
}

// The texture folder and the backup folder, checked once and held still for
// the whole run, so that every path built below names the folder checked. A
// folder that is a link would carry the run's moves and writes out of the
// simulator: it is reported and nothing is done. The install folder may be
// reached through a link, which is then held itself.
bool HoldRunWays(const Edition* ed, const Reporter* rep, RunFolders* run)
{
    if (run->texture[0] != '\0' &&
        !HoldRunWay(rep, run, RUN_TEXTURE_FOLDER, run->texture, strlen(ed->installFolder)))
        return false;
    return ed->backupFolder[0] == '\0' ||
           HoldRunWay(rep, run, RUN_BACKUP_FOLDER, ed->backupFolder,
                      LinkableLength(ed->backupFolder, ed->installFolder));
}

bool PrepareRun(Edition* ed, const Reporter* rep, RunFolders* run)
{
    run->backupUsable = false;
    InitHeld(&run->held);
    InitSpellings(&run->spellings);
    InitRenameProof(&run->proof);
    if (!TextureFolder(ed, run->texture))
        run->texture[0] = '\0';  // each name's path is then refused as too long
    if (!HoldRunWays(ed, rep, run))
        return false;
    // A stored folder that is gone is not made again: the backups in it may
    // have gone with a simulator that was moved, and a new empty one would
    // hide that. Nothing is done unless the install's own backup folder is
    // taken in its place (its backups, or a fresh start where it holds
    // none), whose way is then held as the first one was. A
    // folder that was never stored (it could not be made when the dialog
    // opened) is made below, as before.
    if (ed->backupFolder[0] != '\0' && FolderIsGone(ed->backupFolder) &&
        IsStoredBackupFolder(ed, ed->backupFolder)) {
        ReleaseHeld(&run->held);
        if (!RenewGoneBackupFolder(ed, rep, IDS_RUN_USE_DEFAULT, IDS_RUN_START_AFRESH,
                                   IDS_RUN_BACKUP_GONE, ed->backupFolder) ||
            !HoldRunWays(ed, rep, run))
            return false;
    }
    if (run->texture[0] != '\0')
        FindSpellings(&run->spellings, run->texture);
    run->backupUsable = ed->backupFolder[0] != '\0' && HoldBackupFolder(run, ed->backupFolder) &&
                        !(run->texture[0] != '\0' &&
                          SameFile(run->texture, ed->backupFolder, &run->proof));
    return true;
}

// A listed name into the name field. A name longer than the field is
// reported and refused, never cut: a cut name would convert some other
// file. A name that is more than a name (a folder, a drive) would reach
// outside the texture folder: it is refused like a file not found.
bool TakeListedName(const Reporter* rep, const char* listed, char (&name)[NAME_CAP])
{
    if (listed == NULL)
        return false;
    if (!CopyText(name, sizeof name, listed)) {
        ReportName(rep, IDS_LONG_NAME, listed, OUTCOME_FILE);
        return false;
    }
    if (!IsPlainName(name, AnsiLeadByte, AnsiWide)) {
        ReportName(rep, IDS_NOT_OPENED, name, OUTCOME_FILE);
        return false;
    }
    return true;
}

// The texture's path and its backup's path. Nothing is touched without a
// backup folder, since no backup could be made.
bool BuildPaths(const Edition* ed, const RunFolders& run, const Reporter* rep, const char* name,
                char (&texturePath)[FOLDER_CAP], char (&backupPath)[FOLDER_CAP])
{
    if (run.texture[0] == '\0' || !JoinFilePath(texturePath, run.texture, "\\", name)) {
        ReportName(rep, IDS_LONG_PATH, name, OUTCOME_FILE);
        return false;
    }
    if (ed->backupFolder[0] == '\0') {
        ReportName(rep, IDS_BACKUP_FAILED, name, OUTCOME_FILE);
        return false;
    }
    if (!JoinFilePath(backupPath, ed->backupFolder, "\\", name)) {
        ReportName(rep, IDS_LONG_PATH, name, OUTCOME_FILE);
        return false;
    }
    return true;
}

// The whole texture into the edition's block, through the handle it stays
// open on (see OpenToRewrite), so that a rewrite in place writes the very
// file that was checked and read. A short file is refused: it would be
// written out with bytes of another texture; so is a longer one, whose end
// would be cut off without a word.
HANDLE ReadTexture(Edition* ed, const Reporter* rep, const char* path, const char* name,
                   bool* writable, bool* movable)
{
    bool link = false;
    HANDLE file = OpenToRewrite(path, &link, writable, movable);
    if (link) {
        ReportName(rep, IDS_FILE_LINK, name, OUTCOME_FILE);
        return INVALID_HANDLE_VALUE;
    }
    if (file == INVALID_HANDLE_VALUE) {
        ReportName(rep, IDS_NOT_OPENED, name, OUTCOME_FILE);
        return INVALID_HANDLE_VALUE;
    }
    DWORD got = 0;
    bool read = ReadBlock(file, ed->texture, sizeof ed->texture, &got);
    // One byte more tells a longer file: a read at the end gives nothing,
    // which costs less than asking for the file's size.
    uint8_t beyond = 0;
    DWORD more = 0;
    if (read && got == TEXTURE_SIZE)
        read = ReadFile(file, &beyond, 1, &more, NULL) != FALSE;
    if (!read || got < TEXTURE_SIZE || more != 0)
        CloseHandle(file);
    if (!read) {
        ReportPlain(rep, IDS_READ_FAILED, OUTCOME_FILE);
        return INVALID_HANDLE_VALUE;
    }
    if (got < TEXTURE_SIZE) {
        ReportName(rep, IDS_TOO_SHORT, name, OUTCOME_FILE);
        return INVALID_HANDLE_VALUE;
    }
    if (more != 0) {
        ReportName(rep, IDS_TOO_LONG, name, OUTCOME_FILE);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// The texture was moved into the backup folder: its converted form is
// written as a new file. A file already standing at its name (another
// spelling of it in a folder that tells case, or one made since the move)
// means it cannot be written: the backup, still open on `moved` where the
// system moves open files, is put back under the texture's name where it
// can be, and the report says where it stands. `moved` is closed here.
bool WriteMoved(Edition* ed, const Reporter* rep, const char* texturePath, const char* name,
                HANDLE moved, RenameProof* proof)
{
    bool link = false;
    HANDLE file = OpenNoLink(texturePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                             CREATE_NEW, &link);
    if (file != INVALID_HANDLE_VALUE) {
        if (moved != INVALID_HANDLE_VALUE)
            CloseHandle(moved);
        return WriteConverted(ed, rep, file);
    }
    DWORD err = GetLastError();
    bool standing = err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS || IsFile(texturePath);
    if (!standing) {
        if (moved != INVALID_HANDLE_VALUE)
            CloseHandle(moved);
        ReportPlain(rep, IDS_CREATE_FAILED, OUTCOME_FILE);
        return false;
    }
    // The texture itself still at its name: the backup's name was its own
    // under another spelling of the path, and it was never backed up.
    if (moved != INVALID_HANDLE_VALUE && IsOpenFileAt(moved, texturePath, proof)) {
        CloseHandle(moved);
        ReportName(rep, IDS_BACKUP_FAILED, name, OUTCOME_FILE);
        return false;
    }
    bool back = moved != INVALID_HANDLE_VALUE && RenameByHandle(moved, texturePath, false) &&
                IsOpenFileAt(moved, texturePath, proof);
    if (moved != INVALID_HANDLE_VALUE)
        CloseHandle(moved);
    ReportName(rep, back ? IDS_SPELLING : IDS_SPELLING_MOVED, name, OUTCOME_FILE);
    return false;
}

// The move failed: the texture is still in place, open on `file` (closed
// here). It is rewritten there, through that handle, only when the backup of
// its name is this very texture (see CompareKeptBackup).
bool RewriteInPlace(Edition* ed, const Reporter* rep, HANDLE file, bool writable,
                    const char* backupPath, const char* name)
{
    KeptBackup kept = CompareKeptBackup(backupPath, ed->texture);
    if (kept == KEPT_THIS && !writable)
        ReportPlain(rep, IDS_CREATE_FAILED, OUTCOME_FILE);
    else if (kept == KEPT_THIS)
        return WriteConverted(ed, rep, file);
    else if (kept == KEPT_OTHER)
        ReportName(rep, IDS_OTHER_BACKUP, name, OUTCOME_FILE);
    else if (kept == KEPT_LINK)
        ReportName(rep, IDS_FILE_LINK, name, OUTCOME_FILE);
    else
        ReportName(rep, IDS_BACKUP_FAILED, name, OUTCOME_FILE);
    CloseHandle(file);
    return false;
}

// Converts entry `index` of the list. True only when its converted block was
// written in full. The original is never written over before a backup of that
// name exists, so a kill at any moment leaves it in one folder or the other.
bool ConvertEntry(Edition* ed, const Reporter* rep, RunFolders& run, const char* listed)
{
    char name[NAME_CAP];
    char texturePath[FOLDER_CAP];
    char backupPath[FOLDER_CAP];
    if (!TakeListedName(rep, listed, name) ||
        !BuildPaths(ed, run, rep, name, texturePath, backupPath))
        return false;
    bool writable = false;
    bool movable = false;
    HANDLE file = ReadTexture(ed, rep, texturePath, name, &writable, &movable);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (!run.backupUsable) {
        CloseHandle(file);
        ReportName(rep, IDS_BACKUP_FAILED, name, OUTCOME_FILE);
        return false;
    }
    // Another spelling of the name in the folder (one that tells case)
    // would meet the converted file's write after the move: refused first.
    if (HasOtherSpelling(run.spellings, name)) {
        CloseHandle(file);
        ReportName(rep, IDS_SPELLING, name, OUTCOME_FILE);
        return false;
    }
    // The texture stays open while it is moved, by this handle: moved, it
    // is the backup, proved to stand at the backup's name; not moved, it is
    // rewritten through this handle or not at all. Where open files cannot
    // be moved (Windows 95, 98 and ME, which have no links to follow) it is
    // let go for a move by name and opened again for a rewrite in place.
    if (CanMoveOpenFiles()) {
        if (movable && RenameByHandle(file, backupPath, false)) {
            // A rename carried out by the old path would have moved whatever
            // was put there since the check: nothing is written then.
            if (!IsOpenFileAt(file, backupPath, &run.proof)) {
                CloseHandle(file);
                ReportName(rep, IDS_BACKUP_FAILED, name, OUTCOME_FILE);
                return false;
            }
            return WriteMoved(ed, rep, texturePath, name, file, &run.proof);
        }
    } else {
        CloseHandle(file);
        if (MoveFileA(texturePath, backupPath))
            return WriteMoved(ed, rep, texturePath, name, INVALID_HANDLE_VALUE, &run.proof);
        bool link = false;
        file = OpenToRewrite(texturePath, &link, &writable);
        if (file == INVALID_HANDLE_VALUE) {
            ReportPlain(rep, IDS_CREATE_FAILED, OUTCOME_FILE);
            return false;
        }
    }
    // Most often the name is already backed up; any other failure leaves no
    // backup of that name either, and the texture is left as it is.
    return RewriteInPlace(ed, rep, file, writable, backupPath, name);
}

// The replaced textures, once every other entry is done: one question,
// and on Yes each earlier backup moved into a folder of its own in the
// backup folder, held and checked as the backup folder is, and the texture
// then converted as any other (its own checks still stand: a backup that
// could not be moved aside is reported by it). How many were converted;
// *notStarted counts those a stop left.
int ConvertReplaced(Edition* ed, const Reporter* rep, RunFolders* run, const char* const* names,
                    int count, const Replaced* replaced, int* notStarted)
{
    *notStarted = 0;
    if (replaced->count == 0)
        return 0;
    char folder[FOLDER_CAP];
    const char* leaf = NULL;
    if (!EarlierFolderPath(ed->backupFolder, folder, &leaf)) {
        // No folder to offer: reported as any other kept backup.
        for (int i = 0; i < replaced->count; ++i)
            ReportName(rep, IDS_OTHER_BACKUP, names[replaced->entries[i]], OUTCOME_FILE);
        return 0;
    }
    if (!AskKeepEarlier(rep, replaced, names, leaf)) {
        ReportNotReplaced(rep, replaced, 0, names);
        return 0;
    }
    if (!HoldBackupFolder(run, folder)) {
        ReportName(rep, IDS_EARLIER_FOLDER_FAILED, folder, OUTCOME_REFUSED);
        ReportNotReplaced(rep, replaced, 0, names);
        return 0;
    }
    int converted = 0;
    for (int i = 0; i < replaced->count; ++i) {
        if (!ReportProgress(rep, count - replaced->count + i, count)) {
            *notStarted = replaced->count - i;
            ReportNotReplaced(rep, replaced, i, names);
            break;
        }
        int entry = replaced->entries[i];
        char backupPath[FOLDER_CAP];
        if (JoinFilePath(backupPath, ed->backupFolder, "\\", names[entry]))
            MoveEarlierBackup(backupPath, folder, names[entry], &run->proof);
        bool ok = ConvertEntry(ed, rep, *run, names[entry]);
        if (ok)
            ++converted;
        ReportStep(rep, entry, ok);
    }
    return converted;
}

// "Night light flicker removed." or "... from N of M textures.", then what
// was recovered, if anything was. A run that did nothing at all says so
// apart, with a warning and no word of success.
void ReportRunEnd(const Reporter* rep, int done, int total, int recovered)
{
    Outcome end = CountOutcome(done == total ? IDS_RUN_DONE : IDS_RUN_PARTLY, done, total,
                               OUTCOME_END);
    if (done == 0 && total > 0 && recovered == 0)
        end = CountOutcome(IDS_RUN_NONE, total, 0, OUTCOME_END);
    end.sentence = recovered == 1  ? IDS_RUN_RECOVERED_ONE
                   : recovered > 1 ? IDS_RUN_RECOVERED_MANY
                                   : 0;
    end.sentenceCount = recovered;
    ReportOutcome(rep, &end);
}

// "Stopped: ... from N of M textures; the other K were not started.", with
// the same sentence on what was recovered.
void ReportRunStopped(const Reporter* rep, int done, int total, int notStarted, int recovered)
{
    Outcome end = CountOutcome(IDS_RUN_STOPPED, done, total, OUTCOME_END);
    end.counts[2] = notStarted;
    end.sentence = recovered == 1  ? IDS_RUN_RECOVERED_ONE
                   : recovered > 1 ? IDS_RUN_RECOVERED_MANY
                                   : 0;
    end.sentenceCount = recovered;
    ReportOutcome(rep, &end);
}

}  // namespace

void RunConversion(Edition* ed, const char* const* names, int count, const Reporter* rep)
{
    // A simulator that was not found has no folder to convert in: paths made
    // from no folder would name the current drive's "\Texture".
    if (ed == NULL || ed->installFolder[0] == '\0')
        return;
    RunFolders run;
    bool ready = PrepareRun(ed, rep, &run);
    if (ready) {
        ReportStep(rep, -1, true);
        int recovered = 0;
        int unrecovered = 0;
        if (run.backupUsable)
            RecoverInterrupted(ed, run.texture, rep, &recovered, &unrecovered);
        ReportStep(rep, -1, true);
        if (count < 0 || names == NULL)
            count = 0;
        int converted = 0;
        int started = 0;
        // Each entry's kept backup of another file is gathered there for
        // one question after the rest, not shown.
        Replaced replaced;
        InitReplaced(&replaced, rep, count);
        // Asked before each entry: a stop lands between two textures, each
        // either done or not begun, just as a kill there would leave them.
        while (started < count && ReportProgress(rep, started, count)) {
            replaced.current = started;
            bool ok = ConvertEntry(ed, &replaced.rep, run, names[started]);
            if (ok)
                ++converted;
            ReportStep(rep, started, ok);
            ++started;
        }
        // After a stop nothing more is asked: the replaced ones are named
        // among those not converted.
        int notStarted = count - started;
        if (notStarted > 0)
            ReportNotReplaced(rep, &replaced, 0, names);
        else
            converted += ConvertReplaced(ed, rep, &run, names, count, &replaced, &notStarted);
        FreeReplaced(&replaced);
        // A name that could not be recovered counts as one more that failed.
        if (notStarted > 0)
            ReportRunStopped(rep, converted, count + unrecovered, notStarted, recovered);
        else
            ReportRunEnd(rep, converted, count + unrecovered, recovered);
    }
    ReleaseHeld(&run.held);
    FreeSpellings(&run.spellings);
}
