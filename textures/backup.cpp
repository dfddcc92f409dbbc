#include <windows.h>

#include <string.h>

#include "backup.h"

#include "editions.h"
#include "files.h"
#include "hold.h"
#include "wintext.h"
#include "text.h"

namespace {

// Settings key, under HKEY_USERS.
const char kSettingsSubkey[] = ".Default\\Software\\VB and VBA Program Settings\\Stedlite";

// How the stored folder of an edition stands.
enum StoredState { STORED_USABLE, STORED_NO_KEY, STORED_ABSENT, STORED_UNUSABLE };

StoredState ReadStored(const Edition* ed, char* dst, size_t cap)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_USERS, kSettingsSubkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return STORED_NO_KEY;
    const char* name = ed->traits->settingsValue;
    StoredState state = STORED_USABLE;
    if (!ReadRegText(key, name, dst, cap)) {
        // Only a value that is not there at all may be replaced by a default:
        // one that is there but unusable may still name the user's backups.
        LONG rc = RegQueryValueExA(key, name, NULL, NULL, NULL, NULL);
        state = rc == ERROR_FILE_NOT_FOUND ? STORED_ABSENT : STORED_UNUSABLE;
    }
    RegCloseKey(key);
    return state;
}

// The value is written as the program always writes it: REG_SZ, its byte
// count the path's length, with no terminator stored.
bool WriteStored(HKEY key, const Edition* ed, const char* folder)
{
    return RegSetValueExA(key, ed->traits->settingsValue, 0, REG_SZ, (const BYTE*)folder,
                          (DWORD)strlen(folder)) == ERROR_SUCCESS;
}

// Makes `folder`, a default backup folder below ed's install folder; true
// when a folder is there afterwards. An existing folder is fine; one that
// cannot be made makes the moves into it fail later, and those names are
// then left untouched. Nothing is made through a link below the install
// folder (the texture folder that is one): it would be made wherever the
// link points, and runs refuse such a folder anyway. The folders on the way
// are held while it is made, so that none of them can be swapped for a link
// meanwhile.
bool MakeDefaultFolder(const Edition* ed, const char* folder)
{
    HeldFolders held;
    InitHeld(&held);
    if (HoldFolderWay(&held, folder, strlen(ed->installFolder)) == HOLD_DONE)
        CreateDirectoryA(folder, NULL);
    ReleaseHeld(&held);
    // A folder that is still not there (the install folder names nothing, or
    // it was not made in a texture folder that is a link) is used for this
    // dialog only: stored, it would be used from then on, and fail, even
    // after the install was put right. A folder that is a link is there, and
    // is stored: runs and restores refuse it by name.
    DWORD attrs = GetFileAttributesA(folder);
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void EstablishBackupFolder(Edition* ed)
{
    if (ed == NULL)
        return;
    ed->backupFolder[0] = '\0';
    StoredState state = ReadStored(ed, ed->backupFolder, sizeof ed->backupFolder);
    if (state == STORED_USABLE || state == STORED_UNUSABLE)
        return;  // used unchanged, existing or not; or left empty, so runs touch nothing

    // With no install folder the default would be a folder of the current
    // drive's root, stored for good: store nothing instead.
    if (ed->installFolder[0] == '\0')
        return;
    const char* sub = state == STORED_NO_KEY ? ed->traits->backupSubNoKey
                                             : ed->traits->backupSubNoValue;
    if (!JoinText(ed->backupFolder, sizeof ed->backupFolder, ed->installFolder, sub, NULL))
        return;  // refused, never cut: a cut path names another folder

    if (!MakeDefaultFolder(ed, ed->backupFolder))
        return;

    const char* name = ed->traits->settingsValue;
    HKEY key = NULL;
    LONG rc;
    if (state == STORED_ABSENT) {
        // The key is there: open it again. Creating it over would keep its
        // class on Windows, but Wine replaces the class of an existing key.
        rc = RegOpenKeyExA(HKEY_USERS, kSettingsSubkey, 0, KEY_ALL_ACCESS, &key);
    } else {
        // The class names the value it was made for.
        rc = RegCreateKeyExA(HKEY_USERS, kSettingsSubkey, 0, (LPSTR)name, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, NULL, &key, NULL);
    }
    if (rc != ERROR_SUCCESS)
        return;  // used for this dialog, not stored
    WriteStored(key, ed, ed->backupFolder);
    RegCloseKey(key);
}

bool ReadStoredBackupFolder(const Edition* ed, char* dst, size_t cap)
{
    if (dst == NULL || cap == 0)
        return false;
    dst[0] = '\0';
    if (ed == NULL)
        return false;
    return ReadStored(ed, dst, cap) == STORED_USABLE;
}

bool IsStoredBackupFolder(const Edition* ed, const char* folder)
{
    char stored[FOLDER_CAP];
    return folder != NULL && folder[0] != '\0' &&
           ReadStoredBackupFolder(ed, stored, sizeof stored) && strcmp(stored, folder) == 0;
}

bool FolderIsGone(const char* folder)
{
    if (GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

namespace {

// One R8 file is enough to tell: the search ends there.
bool CountR8(const WIN32_FIND_DATAA*, void* ctx)
{
    ++*(int*)ctx;
    return false;
}

// What `folder`, below ed's install folder, holds: looked into with its way
// held, so that what is looked into is the folder named, not a link
// planted on the way. Unknown for a folder that is not there, is a link or
// cannot be held or searched.
enum Holding { HOLDS_UNKNOWN, HOLDS_NO_R8, HOLDS_R8 };

Holding LookInto(const Edition* ed, const char* folder)
{
    HeldFolders held;
    InitHeld(&held);
    HANDLE handle = INVALID_HANDLE_VALUE;
    int found = 0;
    bool looked = HoldFolderWay(&held, folder, LinkableLength(folder, ed->installFolder)) ==
                      HOLD_DONE &&
                  HoldPlainFolder(folder, &handle) && ForEachR8(folder, CountR8, &found);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    ReleaseHeld(&held);
    return !looked ? HOLDS_UNKNOWN : found > 0 ? HOLDS_R8 : HOLDS_NO_R8;
}

bool HoldsBackups(const Edition* ed, const char* folder)
{
    return LookInto(ed, folder) == HOLDS_R8;
}

// Nothing in `folder` would be hidden by starting afresh there: it is not
// there at all, or holds no R8 file.
bool HoldsNoBackups(const Edition* ed, const char* folder)
{
    return FolderIsGone(folder) || LookInto(ed, folder) == HOLDS_NO_R8;
}

// The folder a fresh start of ed's install as it is now takes: the default
// the conversion list makes when the settings key holds no value for it
// (the key is there, holding the gone one), when it is not the gone folder
// itself and neither default folder of the install holds anything (FS95's
// two differ). A folder that could not be looked into offers nothing.
bool FindFreshDefault(const Edition* ed, const char* gone, char (&dst)[FOLDER_CAP])
{
    char other[FOLDER_CAP];
    if (ed->installFolder[0] != '\0' &&
        JoinText(dst, sizeof dst, ed->installFolder, ed->traits->backupSubNoValue, NULL) &&
        JoinText(other, sizeof other, ed->installFolder, ed->traits->backupSubNoKey, NULL) &&
        strcmp(dst, gone) != 0 && HoldsNoBackups(ed, dst) &&
        (strcmp(other, gone) == 0 || HoldsNoBackups(ed, other)))
        return true;
    dst[0] = '\0';
    return false;
}

// The first default backup folder of ed's install as it is now that holds
// backups: the one a first opening makes when the settings key opens, then
// the one it makes when the key does not (FS95's differ, and its backups
// may be in either).
bool FindDefaultBackups(const Edition* ed, const char* gone, char (&dst)[FOLDER_CAP])
{
    if (ed->installFolder[0] == '\0')
        return false;
    const char* subs[] = { ed->traits->backupSubNoValue, ed->traits->backupSubNoKey };
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && strcmp(subs[1], subs[0]) == 0)
            break;
        if (JoinText(dst, sizeof dst, ed->installFolder, subs[i], NULL) && strcmp(dst, gone) != 0 &&
            HoldsBackups(ed, dst))
            return true;
    }
    dst[0] = '\0';
    return false;
}

// Stores `folder` as ed's backup folder, in the key that holds the gone one.
bool StoreBackupFolder(const Edition* ed, const char* folder)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_USERS, kSettingsSubkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    bool stored = WriteStored(key, ed, folder);
    RegCloseKey(key);
    return stored;
}

}  // namespace

bool ReplaceGoneBackupFolder(const Edition* ed, const Reporter* rep, unsigned question,
                             unsigned refusal, char (&stored)[FOLDER_CAP])
{
    return RenewGoneBackupFolder(ed, rep, question, 0, refusal, stored);
}

bool RenewGoneBackupFolder(const Edition* ed, const Reporter* rep, unsigned question,
                           unsigned afresh, unsigned refusal, char (&stored)[FOLDER_CAP])
{
    char found[FOLDER_CAP];
    if (ed != NULL && FindDefaultBackups(ed, stored, found)) {
        Outcome ask = TwoNamedOutcome(question, stored, found, OUTCOME_REFUSED);
        if (AskYesNo(rep, &ask)) {
            // Used for this job even when it cannot be stored: the user
            // chose it, and the next job asks again.
            StoreBackupFolder(ed, found);
            return CopyText(stored, sizeof stored, found);
        }
    } else if (ed != NULL && afresh != 0 && FindFreshDefault(ed, stored, found)) {
        Outcome ask = TwoNamedOutcome(afresh, stored, found, OUTCOME_REFUSED);
        if (AskYesNo(rep, &ask)) {
            // Made and stored as on the first opening of the list; one that
            // could not be made is used for this job only, as there, and
            // its moves fail without touching a texture.
            if (MakeDefaultFolder(ed, found))
                StoreBackupFolder(ed, found);
            return CopyText(stored, sizeof stored, found);
        }
    }
    // After a No as well: the job's last word, the same as when nothing
    // was offered.
    ReportName(rep, refusal, stored, OUTCOME_REFUSED);
    return false;
}

BackupFolderStanding StandingOf(const Edition* ed, const char* folder)
{
    if (ed == NULL || folder == NULL || folder[0] == '\0')
        return BACKUP_THERE;  // no folder to tell of: shown as it is
    DWORD attrs = GetFileAttributesA(folder);
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY))
        return BACKUP_NOT_THERE;
    return LinkableLength(folder, ed->installFolder) == 0 ? BACKUP_OUTSIDE : BACKUP_THERE;
}
