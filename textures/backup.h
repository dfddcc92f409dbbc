// Where each edition's untouched textures go, kept in the settings key.
#ifndef STEDLITE_BACKUP_H
#define STEDLITE_BACKUP_H

#include <stddef.h>

#include "outcome.h"
#include "text.h"

struct Edition;

// Sets ed->backupFolder: the stored folder, or the default one, created and
// stored the first time; a default that does not exist once it was to be
// created is used but not stored.
void EstablishBackupFolder(Edition* ed);

// The stored folder of ed's edition into dst; false when there is none.
bool ReadStoredBackupFolder(const Edition* ed, char* dst, size_t cap);

// Is `folder` ed's stored backup folder, as the settings key holds it now?
bool IsStoredBackupFolder(const Edition* ed, const char* folder);

// Is there nothing at all at `folder` (it, or a folder on its way, is not
// there)? Only such a folder counts as gone: one that cannot be looked at,
// or a file standing at its name, does not.
bool FolderIsGone(const char* folder);

// The stored backup folder `stored` is gone (the simulator was moved or
// reinstalled). When a default backup folder of ed's install as it is now
// is there, is a plain folder and holds R8 files, `question` (naming
// `stored`, then that folder) is asked: Yes stores that folder as ed's,
// puts it into `stored` and returns true. Otherwise (no such folder, or No)
// `refusal`, naming `stored`, is reported as the job's last word and false
// is returned; nothing is changed.
bool ReplaceGoneBackupFolder(const Edition* ed, const Reporter* rep, unsigned question,
                             unsigned refusal, char (&stored)[FOLDER_CAP]);

// The same, and when no default backup folder of the install holds anything
// and the one the list makes is not `stored` itself (a fresh reinstall
// elsewhere), `afresh` (0 for none; naming `stored`, then that folder) is
// asked: Yes makes that folder as the list's first opening does, stores it
// when it is there, puts it into `stored` and returns true.
bool RenewGoneBackupFolder(const Edition* ed, const Reporter* rep, unsigned question,
                           unsigned afresh, unsigned refusal, char (&stored)[FOLDER_CAP]);

// How a backup folder stands, for the backup path's box.
enum BackupFolderStanding {
    BACKUP_THERE,      // a folder below ed's install folder (or no folder at all)
    BACKUP_NOT_THERE,  // no folder at its name
    BACKUP_OUTSIDE,    // a folder, but outside ed's install folder as it is now
};
BackupFolderStanding StandingOf(const Edition* ed, const char* folder);

#endif
