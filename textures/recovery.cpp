#include <windows.h>

#include <string.h>

#include "recovery.h"

#include "../resources/resource.h"
#include "converted.h"
#include "editions.h"
#include "files.h"
#include "hold.h"
#include "text.h"
#include "wintext.h"

namespace {

// A run cut short (a crash, a power cut, the program ended from outside)
// can leave a texture missing or short between its move into the backup
// folder and the end of its write. Such a texture is written again from its
// backup, if that is whole: the remapped first 65,536 bytes of the backup.
// A texture of full length is never written over by this, a backup is never
// changed, and names without a backup are not looked at.
enum Recovery { RECOVERY_NONE, RECOVERY_DONE, RECOVERY_FAILED };

Recovery RecoverTexture(Edition* ed, const Reporter* rep, const char* textureFolder,
                        const char* name)
{
    // Longer names are never moved by a run.
    if (strlen(name) >= NAME_CAP)
        return RECOVERY_NONE;
    // A name that is more than a name would reach outside both folders.
    if (!IsPlainName(name, AnsiLeadByte, AnsiWide)) {
        ReportName(rep, IDS_NOT_OPENED, name, OUTCOME_FILE);
        return RECOVERY_FAILED;
    }
    // A texture path the file calls cannot take tells nothing of the texture:
    // the name is passed over without a word (its backup stays, and a run
    // reports the name as too long when it is listed). A backup path too long
    // is reported once the texture is known to need it.
    char texturePath[FOLDER_CAP];
    char backupPath[FOLDER_CAP];
    if (textureFolder[0] == '\0' || !JoinFilePath(texturePath, textureFolder, "\\", name))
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
    } else if ((texture.dwFileAttributes &
                (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
               texture.nFileSizeHigh != 0 || texture.nFileSizeLow >= TEXTURE_SIZE) {
        return RECOVERY_NONE;
    }
    if (!backupFits) {
        ReportName(rep, IDS_LONG_PATH, name, OUTCOME_FILE);
        return RECOVERY_FAILED;
    }

    bool link = false;
    HANDLE file = OpenNoLink(backupPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &link);
    if (link) {
        ReportName(rep, IDS_FILE_LINK, name, OUTCOME_FILE);
        return RECOVERY_FAILED;
    }
    DWORD got = 0;
    bool read = file != INVALID_HANDLE_VALUE &&
                ReadBlock(file, ed->texture, sizeof ed->texture, &got);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!read) {
        ReportPlain(rep, IDS_READ_FAILED, OUTCOME_FILE);
        return RECOVERY_FAILED;
    }
    if (got < TEXTURE_SIZE)
        return RECOVERY_NONE;  // shortened since it was listed: not a whole texture

    // The texture found short is checked again on the handle it is written
    // through: not a link, no second name, and still short.
    DWORD size = 0;
    file = OpenNoLink(texturePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                      missing ? CREATE_NEW : OPEN_EXISTING, &link, &size);
    if (link) {
        ReportName(rep, IDS_FILE_LINK, name, OUTCOME_FILE);
        return RECOVERY_FAILED;
    }
    if (file == INVALID_HANDLE_VALUE) {
        ReportPlain(rep, IDS_CREATE_FAILED, OUTCOME_FILE);
        return RECOVERY_FAILED;
    }
    if (size >= TEXTURE_SIZE) {
        CloseHandle(file);  // whole again since it was looked at
        return RECOVERY_NONE;
    }
    return WriteConverted(ed, rep, file) ? RECOVERY_DONE : RECOVERY_FAILED;
}

// What the recovery needs for each backup it finds, and what it counts.
struct Recovering {
    Edition* ed;
    const Reporter* rep;
    const char* textureFolder;
    int recovered;
    int failed;
};

// The recovery is not cut short by a stop: it looks at each backup's
// texture once (most often one attribute read), and a stop right after it
// leaves every texture whole.
bool RecoverFound(const WIN32_FIND_DATAA* fd, void* ctx)
{
    Recovering* rec = (Recovering*)ctx;
    // Only a whole texture can be written back from.
    if ((fd->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        (fd->nFileSizeHigh == 0 && fd->nFileSizeLow < TEXTURE_SIZE))
        return true;
    switch (RecoverTexture(rec->ed, rec->rep, rec->textureFolder, fd->cFileName)) {
    case RECOVERY_DONE: ++rec->recovered; break;
    case RECOVERY_FAILED: ++rec->failed; break;
    case RECOVERY_NONE: break;
    }
    return true;
}

}  // namespace

void RecoverInterrupted(Edition* ed, const char* textureFolder, const Reporter* rep, int* recovered,
                        int* failed)
{
    Recovering rec = { ed, rep, textureFolder, 0, 0 };
    ForEachR8(ed->backupFolder, RecoverFound, &rec);
    *recovered = rec.recovered;
    *failed = rec.failed;
}
