// Where each edition's untouched textures go, kept in the settings key.
#ifndef STEDLITE_BACKUP_H
#define STEDLITE_BACKUP_H

#include <stddef.h>

struct Edition;

// Sets ed->backupFolder: the stored folder, or the default one, created and
// stored the first time; a default that does not exist once it was to be
// created is used but not stored.
void EstablishBackupFolder(Edition* ed);

// The stored folder of ed's edition into dst; false when there is none.
bool ReadStoredBackupFolder(const Edition* ed, char* dst, size_t cap);

#endif
