#include <windows.h>

#include "backup.h"

#include "../app/editions.h"

const char kSettingsSubkey[] = ".Default\\Software\\VB and VBA Program Settings\\Stedlite";

// TODO(textures): establishes nothing yet.
void EstablishBackupFolder(Edition*) {}
bool ReadStoredBackupFolder(const Edition*, char* dst, size_t cap)
{
    if (dst && cap) dst[0] = '\0';
    return false;
}
