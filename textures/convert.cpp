#include <windows.h>
#include <strsafe.h>

#include <string.h>

#include "convert.h"

#include "editions.h"
#include "files.h"
#include "hold.h"
#include "pump.h"
#include "remap.h"
#include "report.h"
#include "text.h"

namespace {

// What a run decides once, before it touches anything.
struct RunFolders {
    char texture[FOLDER_CAP];  // install folder + "\Texture"
    // The backup folder exists and is not the texture folder: only then can
    // a move into it back anything up.
    bool backupUsable;
    // Both folders and every folder above them, for the whole run.
    HeldFolders held;
};

// Every box of the run is an information box owned by the dialog.
void Report(HWND dialog, const char* text, const char* caption)
{
    MessageBoxA(dialog, text, caption, MB_OK | MB_ICONINFORMATION);
}

// "ERROR : The file <name><tail>"
void ReportFile(HWND dialog, const char* caption, const char* name, const char* tail,
                const char* unnamed)
{
    ReportNamed(dialog, caption, "ERROR : The file ", name, tail, unnamed);
}

void ReportBackupFailed(HWND dialog, const char* name)
{
    ReportFile(dialog, "Backup Error", name, " could not be backed up.",
               "ERROR : A file could not be backed up.");
}

void ReportOtherBackup(HWND dialog, const char* name)
{
    ReportFile(dialog, "Backup Error", name,
               " could not be backed up: another file of that name is already kept.",
               "ERROR : A file could not be backed up: another file of that name is already kept.");
}

void ReportLinkedFile(HWND dialog, const char* name)
{
    ReportFile(dialog, "Link Error", name, " is a link to another place, so it was not converted.",
               "ERROR : A file is a link to another place, so it was not converted.");
}

// The name is glued to the rest of the text, as users have always seen it.
void ReportNotOpened(HWND dialog, const char* name)
{
    ReportFile(dialog, "File not found Error", name, "could not be opened.",
               "ERROR : A file could not be opened.");
}

void ReportLongPath(HWND dialog, const char* name)
{
    ReportNamed(dialog, "Path Error", "ERROR : The path of the file ", name, " is too long.",
                "ERROR : The path of a file is too long.");
}

void ReportCreateFailed(HWND dialog)
{
    Report(dialog, "ERROR : Could not create new file.", "Create Error");
}

bool IsFile(const char* path)
{
    DWORD attrs = GetFileAttributesA(path);
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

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

// Do both paths name one file or folder, spelt the same or not?
bool SameFile(const char* a, const char* b)
{
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return FileId(a, &ia) && FileId(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// A texture whose name is already backed up was left in place by its move.
// That backup is then the only copy of whatever it holds.
enum KeptBackup { KEPT_NONE, KEPT_OTHER, KEPT_THIS, KEPT_LINK };

// Is the backup at `path` this very texture, untouched (after a restore) or
// converted (a second run)? Only then may the texture be rewritten where it
// stands; over any other backup it would lose its only copy. `block` is the
// texture as read, still untouched.
KeptBackup CompareKeptBackup(const char* path, const uint8_t* block)
{
    bool link = false;
    HANDLE file = OpenNoLink(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             OPEN_EXISTING, &link);
    if (link)
        return KEPT_LINK;
    if (file == INVALID_HANDLE_VALUE)
        return IsFile(path) ? KEPT_OTHER : KEPT_NONE;  // a file it may not read is kept all the same
    uint8_t chunk[4096];
    bool same = true;       // the texture is the backup, e.g. after a restore
    bool converted = true;  // the texture is the backup's converted form
    DWORD at = 0;
    while (at < TEXTURE_SIZE && (same || converted)) {
        DWORD n = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &n, NULL) || n == 0)
            break;
        if (n > TEXTURE_SIZE - at)
            n = TEXTURE_SIZE - at;
        for (DWORD i = 0; i < n; ++i) {
            same = same && chunk[i] == block[at + i];
            converted = converted && RemappedValue(chunk[i]) == block[at + i];
        }
        at += n;
    }
    CloseHandle(file);
    return at == TEXTURE_SIZE && (same || converted) ? KEPT_THIS : KEPT_OTHER;
}

// Which of the run's folders a way leads to.
enum RunFolder { RUN_TEXTURE_FOLDER, RUN_BACKUP_FOLDER };

// The folder's way held; a link on it, or a folder that cannot be held, is
// reported and nothing is done.
bool HoldRunWay(HWND dialog, RunFolders* run, RunFolder which, const char* folder,
                size_t linkable)
{
    HoldResult result = HoldFolderWay(&run->held, folder, linkable);
    if (result == HOLD_DONE)
        return true;
    bool link = result == HOLD_LINK;
    if (which == RUN_TEXTURE_FOLDER && link)
        ReportNamed(dialog, "Link Error", "ERROR : The texture folder ", folder,
                    " is a link to another place, so nothing was converted.",
                    "ERROR : The texture folder is a link to another place, so nothing was converted.");
    else if (which == RUN_TEXTURE_FOLDER)
        ReportNamed(dialog, "Folder Error", "ERROR : The texture folder ", folder,
                    " is in use and could not be held, so nothing was converted.",
                    "ERROR : The texture folder is in use and could not be held, so nothing was converted.");
    else if (link)
        ReportNamed(dialog, "Link Error", "ERROR : The backup folder ", folder,
                    " is a link to another place, so nothing was converted.",
                    "ERROR : The backup folder is a link to another place, so nothing was converted.");
    else
        ReportNamed(dialog, "Folder Error", "ERROR : The backup folder ", folder,
                    " is in use and could not be held, so nothing was converted.",
                    "ERROR : The backup folder is in use and could not be held, so nothing was converted.");
    return false;
}

// The texture folder and the backup folder, checked once and held still for
// the whole run, so that every path built below names the folder checked. A
// folder that is a link would carry the run's moves and writes out of the
// simulator: it is reported and nothing is done. The install folder may be
// reached through a link, which is then held itself.
bool PrepareRun(const Edition* ed, HWND dialog, RunFolders* run)
{
    run->backupUsable = false;
    InitHeld(&run->held);
    if (!TextureFolder(ed, run->texture))
        run->texture[0] = '\0';  // each name's path is then refused as too long
    if (run->texture[0] != '\0' &&
        !HoldRunWay(dialog, run, RUN_TEXTURE_FOLDER, run->texture, strlen(ed->installFolder)))
        return false;
    if (ed->backupFolder[0] != '\0' &&
        !HoldRunWay(dialog, run, RUN_BACKUP_FOLDER, ed->backupFolder,
                    LinkableLength(ed->backupFolder, ed->installFolder)))
        return false;
    run->backupUsable = ed->backupFolder[0] != '\0' && IsPlainFolder(ed->backupFolder) &&
                        !(run->texture[0] != '\0' && SameFile(run->texture, ed->backupFolder));
    return true;
}

// A listed name into the name field. A name longer than the field is
// reported and refused, never cut: a cut name would convert some other
// file. A name that is more than a name (a folder, a drive) would reach
// outside the texture folder: it is refused like a file not found.
bool TakeListedName(HWND dialog, const char* listed, char (&name)[NAME_CAP])
{
    if (listed == NULL)
        return false;
    if (!CopyText(name, sizeof name, listed)) {
        ReportLongName(dialog, listed);
        return false;
    }
    if (!IsPlainName(name, AnsiLeadByte)) {
        ReportNotOpened(dialog, name);
        return false;
    }
    return true;
}

// The texture's path and its backup's path. Nothing is touched without a
// backup folder, since no backup could be made.
bool BuildPaths(const Edition* ed, const RunFolders& run, HWND dialog, const char* name,
                char (&texturePath)[FOLDER_CAP], char (&backupPath)[FOLDER_CAP])
{
    if (run.texture[0] == '\0' || !JoinFilePath(texturePath, run.texture, "\\", name)) {
        ReportLongPath(dialog, name);
        return false;
    }
    if (ed->backupFolder[0] == '\0') {
        ReportBackupFailed(dialog, name);
        return false;
    }
    if (!JoinFilePath(backupPath, ed->backupFolder, "\\", name)) {
        ReportLongPath(dialog, name);
        return false;
    }
    return true;
}

// The whole texture into the edition's block. A short file is refused: it
// would be written out with bytes of another texture; so is a longer one,
// whose end would be cut off without a word.
bool ReadTexture(Edition* ed, HWND dialog, const char* path, const char* name)
{
    bool link = false;
    HANDLE file = OpenNoLink(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &link);
    if (link) {
        ReportLinkedFile(dialog, name);
        return false;
    }
    if (file == INVALID_HANDLE_VALUE) {
        ReportNotOpened(dialog, name);
        return false;
    }
    DWORD got = 0;
    bool read = ReadBlock(file, ed->texture, sizeof ed->texture, &got);
    // One byte more tells a longer file: a read at the end gives nothing,
    // which costs less than asking for the file's size.
    uint8_t beyond = 0;
    DWORD more = 0;
    if (read && got == TEXTURE_SIZE)
        read = ReadFile(file, &beyond, 1, &more, NULL) != FALSE;
    CloseHandle(file);
    if (!read) {
        Report(dialog, "ERROR : Could not read file.", "Error");
        return false;
    }
    if (got < TEXTURE_SIZE) {
        ReportFile(dialog, "Size Error", name, " is shorter than 65,536 bytes.",
                   "ERROR : A file is shorter than 65,536 bytes.");
        return false;
    }
    if (more != 0) {
        ReportFile(dialog, "Size Error", name, " is longer than 65,536 bytes.",
                   "ERROR : A file is longer than 65,536 bytes.");
        return false;
    }
    return true;
}

// The remapped block written into an open texture, from its start.
bool WriteConverted(Edition* ed, HWND dialog, HANDLE file)
{
    RemapNightLights(ed->texture);
    bool wrote = WriteBlock(file, ed->texture, TEXTURE_SIZE);
    CloseHandle(file);
    if (!wrote) {
        Report(dialog, "ERROR : Could not write file.", "Write Error");
        return false;
    }
    return true;
}

// A texture opened to be written, never through a link; a failure is
// reported.
HANDLE OpenForRewrite(HWND dialog, const char* path, const char* name, DWORD disposition)
{
    bool link = false;
    HANDLE file = OpenNoLink(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, disposition,
                             &link);
    if (link)
        ReportLinkedFile(dialog, name);
    else if (file == INVALID_HANDLE_VALUE)
        ReportCreateFailed(dialog);
    return file;
}

// The texture was moved into the backup folder: its converted form is
// written as a new file. A file already standing at its name means the move
// left it where it was (its "backup" is the texture itself, under another
// name): it has no backup and is not touched.
bool WriteMoved(Edition* ed, HWND dialog, const char* texturePath, const char* name)
{
    bool link = false;
    HANDLE file = OpenNoLink(texturePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                             CREATE_NEW, &link);
    if (file == INVALID_HANDLE_VALUE) {
        if (IsFile(texturePath))
            ReportBackupFailed(dialog, name);
        else
            ReportCreateFailed(dialog);
        return false;
    }
    return WriteConverted(ed, dialog, file);
}

// The move failed: the texture is still in place. It is rewritten there only
// when the backup of its name is this very texture (see CompareKeptBackup).
bool RewriteInPlace(Edition* ed, HWND dialog, const char* texturePath, const char* backupPath,
                    const char* name)
{
    // A backup that is the texture itself (a second name of the same file).
    if (SameFile(texturePath, backupPath)) {
        ReportBackupFailed(dialog, name);
        return false;
    }
    switch (CompareKeptBackup(backupPath, ed->texture)) {
    case KEPT_NONE:
        ReportBackupFailed(dialog, name);
        return false;
    case KEPT_OTHER:
        ReportOtherBackup(dialog, name);
        return false;
    case KEPT_LINK:
        ReportLinkedFile(dialog, name);
        return false;
    case KEPT_THIS:
        break;
    }
    HANDLE file = OpenForRewrite(dialog, texturePath, name, OPEN_EXISTING);
    return file != INVALID_HANDLE_VALUE && WriteConverted(ed, dialog, file);
}

// Converts entry `index` of the list. True only when its converted block was
// written in full. The original is never written over before a backup of that
// name exists, so a kill at any moment leaves it in one folder or the other.
bool ConvertEntry(Edition* ed, HWND dialog, const RunFolders& run, const char* listed)
{
    char name[NAME_CAP];
    char texturePath[FOLDER_CAP];
    char backupPath[FOLDER_CAP];
    if (!TakeListedName(dialog, listed, name) ||
        !BuildPaths(ed, run, dialog, name, texturePath, backupPath) ||
        !ReadTexture(ed, dialog, texturePath, name))
        return false;
    if (!run.backupUsable) {
        ReportBackupFailed(dialog, name);
        return false;
    }
    if (MoveFileA(texturePath, backupPath))
        return WriteMoved(ed, dialog, texturePath, name);
    // Most often the name is already backed up; any other failure leaves no
    // backup of that name either, and the texture is left as it is.
    return RewriteInPlace(ed, dialog, texturePath, backupPath, name);
}

// A run cut short (a crash, a power cut, the program ended from outside)
// can leave a texture missing or short between its move into the backup
// folder and the end of its write. Such a texture is written again from its
// backup, if that is whole: the remapped first 65,536 bytes of the backup.
// A texture of full length is never written over by this, a backup is never
// changed, and names without a backup are not looked at.
enum Recovery { RECOVERY_NONE, RECOVERY_DONE, RECOVERY_FAILED };

Recovery RecoverTexture(Edition* ed, HWND dialog, const RunFolders& run, const char* name)
{
    // Longer names are never moved by a run.
    if (strlen(name) >= NAME_CAP)
        return RECOVERY_NONE;
    // A name that is more than a name would reach outside both folders.
    if (!IsPlainName(name, AnsiLeadByte)) {
        ReportNotOpened(dialog, name);
        return RECOVERY_FAILED;
    }
    // A texture path the file calls cannot take tells nothing of the texture:
    // the name is passed over without a word (its backup stays, and a run
    // reports the name as too long when it is listed). A backup path too long
    // is reported once the texture is known to need it.
    char texturePath[FOLDER_CAP];
    char backupPath[FOLDER_CAP];
    if (run.texture[0] == '\0' || !JoinFilePath(texturePath, run.texture, "\\", name))
        return RECOVERY_NONE;
    bool backupFits = JoinFilePath(backupPath, ed->backupFolder, "\\", name);
    WIN32_FILE_ATTRIBUTE_DATA texture;
    bool missing = false;
    if (!GetFileAttributesExA(texturePath, GetFileExInfoStandard, &texture)) {
        // Only a name that is not there at all: a texture folder that cannot
        // be read says nothing of what it holds.
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return RECOVERY_NONE;
        missing = true;
    } else if ((texture.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
               texture.nFileSizeHigh != 0 || texture.nFileSizeLow >= TEXTURE_SIZE) {
        return RECOVERY_NONE;
    }
    if (!backupFits) {
        ReportLongPath(dialog, name);
        return RECOVERY_FAILED;
    }

    bool link = false;
    HANDLE file = OpenNoLink(backupPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &link);
    if (link) {
        ReportLinkedFile(dialog, name);
        return RECOVERY_FAILED;
    }
    DWORD got = 0;
    bool read = file != INVALID_HANDLE_VALUE && ReadBlock(file, ed->texture, sizeof ed->texture, &got);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!read) {
        Report(dialog, "ERROR : Could not read file.", "Error");
        return RECOVERY_FAILED;
    }
    if (got < TEXTURE_SIZE)
        return RECOVERY_NONE;  // shortened since it was listed: not a whole texture

    file = OpenForRewrite(dialog, texturePath, name, missing ? CREATE_NEW : OPEN_EXISTING);
    return file != INVALID_HANDLE_VALUE && WriteConverted(ed, dialog, file) ? RECOVERY_DONE
                                                                            : RECOVERY_FAILED;
}

// What the recovery needs for each backup it finds, and what it counts.
struct Recovering {
    Edition* ed;
    HWND dialog;
    const RunFolders* run;
    int recovered;
    int failed;
};

void RecoverFound(const WIN32_FIND_DATAA* fd, void* ctx)
{
    Recovering* rec = (Recovering*)ctx;
    // Only a whole texture can be written back from.
    if ((fd->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        (fd->nFileSizeHigh == 0 && fd->nFileSizeLow < TEXTURE_SIZE))
        return;
    switch (RecoverTexture(rec->ed, rec->dialog, *rec->run, fd->cFileName)) {
    case RECOVERY_DONE: ++rec->recovered; break;
    case RECOVERY_FAILED: ++rec->failed; break;
    case RECOVERY_NONE: break;
    }
}

// Every R8 file of the backup folder is looked at before the listed names.
// A folder that cannot be searched holds nothing to recover, as far as the
// run can tell.
void RecoverInterrupted(Edition* ed, HWND dialog, const RunFolders& run, int* recovered,
                        int* failed)
{
    Recovering rec = { ed, dialog, &run, 0, 0 };
    if (run.backupUsable)
        ForEachR8(ed->backupFolder, RecoverFound, &rec);
    *recovered = rec.recovered;
    *failed = rec.failed;
}

// "Night light flicker removed." or "... from N of M textures.", then what
// was recovered, if anything was.
void ReportRunEnd(HWND dialog, int done, int total, int recovered)
{
    char text[256];
    if (done == total)
        StringCchCopyA(text, ARRAYSIZE(text), "Night light flicker removed.");
    else
        StringCchPrintfA(text, ARRAYSIZE(text),
                         "Night light flicker removed from %d of %d textures.", done, total);
    if (recovered == 1)
        StringCchCatA(text, ARRAYSIZE(text),
                      " 1 texture left incomplete by an interrupted run was rewritten from the backup folder.");
    else if (recovered > 1) {
        size_t used = 0;
        StringCchLengthA(text, ARRAYSIZE(text), &used);
        StringCchPrintfA(text + used, ARRAYSIZE(text) - used,
                         " %d textures left incomplete by an interrupted run were rewritten from the backup folder.",
                         recovered);
    }
    MessageBoxA(dialog, text, "Task Completed",
                MB_OK | (done == total ? MB_ICONINFORMATION : MB_ICONWARNING));
}

}  // namespace

void RunConversion(Edition* ed, HWND dialog, const char* const* names, int count, RunShow show)
{
    if (ed == NULL)
        return;
    RunFolders run;
    bool ready = PrepareRun(ed, dialog, &run);
    if (ready) {
        if (show != NULL)
            show(dialog, -1, true);
        int recovered = 0;
        int unrecovered = 0;
        RecoverInterrupted(ed, dialog, run, &recovered, &unrecovered);
        if (show != NULL)
            show(dialog, -1, true);
        if (count < 0 || names == NULL)
            count = 0;
        int converted = 0;
        for (int i = 0; i < count; ++i) {
            bool ok = ConvertEntry(ed, dialog, run, names[i]);
            if (ok)
                ++converted;
            if (show != NULL)
                show(dialog, i, ok);
            KeepPainting(dialog, i == 0);
        }
        // A name that could not be recovered counts as one more that failed.
        ReportRunEnd(dialog, converted, count + unrecovered, recovered);
    }
    ReleaseHeld(&run.held);
}
