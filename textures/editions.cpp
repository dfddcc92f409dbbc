/*
 * Keeps one static record per edition and links it to the constant table row of the same index.
 * GetEdition hands out that shared record, DetectEdition fills its install folder from the
 * registry, and TextureFolder builds on that folder, so it fails until detection has succeeded.
 */
#include "editions.h"

#include <windows.h>

#include <string.h>

#include "../resources/resource.h"
#include "wintext.h"

namespace {

// Rows stand in EditionId order, since the id is the index, and values in the field order of
// EditionTraits.
const EditionTraits kTraits[EDITION_COUNT] = {
    {
        // FS98
        "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\6.1",
        "Path",
        "Path",
        "\\Texture\\FlikBack",
        "\\Texture\\FlikBack",
        IDS_BACKUP_PATH_FS98,
        IDS_BACKUP_PATH_GONE_FS98,
        IDS_BACKUP_PATH_OUTSIDE_FS98,
    },
    {
        // FS95
        "SOFTWARE\\Microsoft\\Games\\Flight Simulator\\6.0",
        "InstallDir",
        "Path95",
        // The two FS95 defaults differ by one letter; both are kept as they
        // are, since the folder chosen is recorded and used from then on.
        "\\Texture\\FlickBack",
        "\\Texture\\FlikBack",
        IDS_BACKUP_PATH_FS95,
        IDS_BACKUP_PATH_GONE_FS95,
        IDS_BACKUP_PATH_OUTSIDE_FS95,
    },
};

Edition g_editions[EDITION_COUNT];

}  // namespace

Edition* GetEdition(EditionId id)
{
    if (id < 0 || id >= EDITION_COUNT)
        return NULL;
    Edition* ed = &g_editions[id];
    // Linked at first use, so a record works even before ResetEditions has run.
    if (ed->traits == NULL)
        ed->traits = &kTraits[id];
    return ed;
}

bool TextureFolder(const Edition* ed, char (&dst)[FOLDER_CAP])
{
    // No install folder gives no texture folder, not the drive's "\Texture".
    if (ed->installFolder[0] == '\0') {
        dst[0] = '\0';
        return false;
    }
    return JoinText(dst, sizeof dst, ed->installFolder, "\\Texture", NULL);
}

Detected DetectEdition(Edition* ed)
{
    // Cleared first, so a missing key leaves no folder from an earlier detection.
    ed->installFolder[0] = '\0';
    ed->present = false;
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ed->traits->detectKey, 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return DETECTED_NO_KEY;
    bool read = ReadRegText(key, ed->traits->detectValue, ed->installFolder,
                            sizeof ed->installFolder) &&
                IsAbsoluteFolder(ed->installFolder, AnsiLeadByte);
    RegCloseKey(key);
    if (!read) {
        // A value that was read but refused is still in the field here.
        ed->installFolder[0] = '\0';
        return DETECTED_NO_FOLDER;
    }
    ed->present = true;
    return DETECTED_FOLDER;
}

void ResetEditions()
{
    // The texture block keeps its bytes, and pointers from GetEdition stay valid.
    for (int i = 0; i < EDITION_COUNT; ++i) {
        Edition* ed = &g_editions[i];
        ed->traits = &kTraits[i];
        ed->installFolder[0] = '\0';
        ed->backupFolder[0] = '\0';
        ed->present = false;
    }
}
