// One record per simulator edition. Every operation takes a record, so the
// per-edition differences of the work live here and nowhere else; the main
// window's controls for each edition are its own (app/mainwnd.cpp).
#ifndef STEDLITE_EDITIONS_H
#define STEDLITE_EDITIONS_H

#include <stdint.h>

#include "remap.h"
#include "text.h"

enum EditionId { EDITION_FS98 = 0, EDITION_FS95 = 1, EDITION_COUNT = 2 };

// What never changes for an edition.
struct EditionTraits {
    const char* detectKey;       // under HKEY_LOCAL_MACHINE
    const char* detectValue;     // install folder value in detectKey
    const char* settingsValue;   // backup folder value in the settings key
    const char* backupSubNoKey;  // default subfolder when the settings key cannot be opened
    const char*
        backupSubNoValue;        // default subfolder when the key opens but the value is unreadable
    unsigned backupPathMessage;  // IDS_ of the message showing the backup folder
    unsigned backupGoneMessage;  // the same with a warning: the folder is not there
    unsigned backupOutsideMessage;  // ... it lies outside the install folder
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

// What detection found of an edition.
enum Detected {
    DETECTED_NO_KEY,     // no key: nothing to locate by hand either
    DETECTED_NO_FOLDER,  // the key, without a usable folder
    DETECTED_FOLDER,     // the install folder, in the record
};

// Reads the edition's install value from its key (opened with full access,
// as only an administrator may) into the record's install folder and marks
// it present when the value is a folder that paths may be built on: a
// value that does not fit the field, or that is no absolute folder
// (relative, quoted, led or ended by a space), counts as none, and leaves
// the install folder empty.
Detected DetectEdition(Edition* ed);

// Back to the start-up state: folders empty, not present. Used at start-up and
// by tests that build several main windows in one process.
void ResetEditions();

#endif
