#include "editions.h"

#include <string.h>

#include "../resources/resource.h"

namespace {

const EditionTraits kTraits[EDITION_COUNT] = {
    {  // FS98
        "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\6.1",
        "Path",
        "Path",
        "\\Texture\\FlikBack",
        "\\Texture\\FlikBack",
        "Flight Simulator 98 Backup Path",
        IDC_REMOVE_FS98, IDC_RESTORE_FS98,
        IDM_REMOVE_FS98, IDM_RESTORE_FS98,
        0, NULL, NULL,
    },
    {  // FS95
        "SOFTWARE\\Microsoft\\Games\\Flight Simulator\\6.0",
        "InstallDir",
        "Path95",
        // The two FS95 defaults differ by one letter; both are kept as they
        // are, since the folder chosen is recorded and used from then on.
        "\\Texture\\FlickBack",
        "\\Texture\\FlikBack",
        "Flight Simulator 95 Backup Path",
        IDC_REMOVE_FS95, IDC_RESTORE_FS95,
        IDM_REMOVE_FS95, IDM_RESTORE_FS95,
        IDM_LOCATE_FS95, "Find FS95 Directory", "Fltsim95.cfg",
    },
};

Edition g_editions[EDITION_COUNT];

}  // namespace

Edition* GetEdition(EditionId id)
{
    if (id < 0 || id >= EDITION_COUNT)
        return NULL;
    Edition* ed = &g_editions[id];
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

void ResetEditions()
{
    for (int i = 0; i < EDITION_COUNT; ++i) {
        Edition* ed = &g_editions[i];
        ed->traits = &kTraits[i];
        ed->installFolder[0] = '\0';
        ed->backupFolder[0] = '\0';
        ed->present = false;
    }
}
