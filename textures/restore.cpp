#include <windows.h>
#include <strsafe.h>

#include "restore.h"

#include "../app/editions.h"
#include "backup.h"
#include "text.h"

namespace {

// Copies one found file back; false when it could not be.
bool CopyBack(const char* folder, const char* install, const char* name)
{
    char source[FOLDER_CAP];
    char dest[FOLDER_CAP];
    // A cut path names another file: such a file counts as not copied.
    if (!JoinText(source, sizeof source, folder, "\\", name) ||
        !JoinText(dest, sizeof dest, install, "\\texture\\", name))
        return false;
    return CopyFileA(source, dest, FALSE) != 0;
}

}  // namespace

void RestoreFlicker(const Edition* ed, HWND owner)
{
    if (ed == NULL)
        return;
    // Read afresh: the record's own field may be from another install folder.
    char folder[FOLDER_CAP];
    if (!ReadStoredBackupFolder(ed, folder, sizeof folder)) {
        MessageBoxA(owner, "ERROR : No texture files were backed up to restore.", "No files found",
                    MB_OK | MB_ICONERROR);
        return;
    }

    int found = 0;
    int failed = 0;
    char pattern[FOLDER_CAP];
    if (JoinText(pattern, sizeof pattern, folder, "\\*.r8", NULL)) {
        WIN32_FIND_DATAA fd;
        HANDLE search = FindFirstFileA(pattern, &fd);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                ++found;
                if (!CopyBack(folder, ed->installFolder, fd.cFileName))
                    ++failed;
            } while (FindNextFileA(search, &fd));
            FindClose(search);
        }
        // A search that finds nothing (the folder gone, or not a folder, or
        // without R8 files) leaves nothing to restore.
    } else {
        // The folder cannot be searched: count it as one file not copied
        // back, so that the message does not claim a complete restore.
        found = failed = 1;
    }

    if (failed == 0) {
        MessageBoxA(owner, "Restore operation completed.", "Restore Flicker files",
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    char text[128];
    StringCchPrintfA(text, ARRAYSIZE(text),
                     "Restore operation completed, but %d of %d files could not be copied back.",
                     failed, found);
    MessageBoxA(owner, text, "Restore Flicker files", MB_OK | MB_ICONWARNING);
}
