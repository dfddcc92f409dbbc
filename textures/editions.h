// One record per simulator edition. Every operation takes a record, so the
// per-edition differences live here and nowhere else.
#ifndef STEDLITE_EDITIONS_H
#define STEDLITE_EDITIONS_H

#include <stdint.h>

#include "remap.h"
#include "text.h"

enum EditionId { EDITION_FS98 = 0, EDITION_FS95 = 1, EDITION_COUNT = 2 };

// What never changes for an edition.
struct EditionTraits {
    const char* detectKey;          // under HKEY_LOCAL_MACHINE
    const char* detectValue;        // install folder value in detectKey
    const char* settingsValue;      // backup folder value in the settings key
    const char* backupSubNoKey;     // default subfolder when the settings key cannot be opened
    const char* backupSubNoValue;   // default subfolder when the key opens but the value is unreadable
    const char* backupPathCaption;  // caption of the backup-path message
    int removeButton;
    int restoreButton;
    int removeMenu;
    int restoreMenu;
    // Choosing the folder by hand, for an edition whose setup may leave its
    // key without a folder: the menu command (0: none), the file dialog's
    // title and the file name it proposes.
    int locateMenu;
    const char* locateTitle;
    const char* locateFile;
};

// The fixed-size fields follow one another, so a write past one of them
// lands in the next and shows there.
struct Edition {
    const EditionTraits* traits;
    bool present;
    char installFolder[FOLDER_CAP];
    char backupFolder[FOLDER_CAP];
    uint8_t texture[TEXTURE_SIZE];  // working block of a conversion run
};

// The two records, alive for the whole process.
Edition* GetEdition(EditionId id);

// The edition's texture folder, install folder + "\Texture"; false (and "")
// when it does not fit, or when there is no install folder.
bool TextureFolder(const Edition* ed, char (&dst)[FOLDER_CAP]);

// Back to the start-up state: folders empty, not present. Used at start-up and
// by tests that build several main windows in one process.
void ResetEditions();

#endif
