#include <windows.h>
#include <strsafe.h>

#include "convert.h"

#include "../app/editions.h"
#include "../resources/resource.h"
#include "remap.h"
#include "text.h"

namespace {

// Room for a message that quotes a name longer than any name field.
enum { LONG_TEXT_CAP = 600 };
// The not-opened message: its fixed parts and a 31-character name fit.
enum { NOT_OPENED_CAP = 80 };

void Report(HWND dialog, const char* text, const char* caption, UINT icon)
{
    MessageBoxA(dialog, text, caption, MB_OK | icon);
    // The box's own cursor replaces the wait cursor; the run is not over.
    SetCursor(LoadCursorA(NULL, IDC_WAIT));
}

// "ERROR : The file name <name> is too long.", with the name left out when
// even the long field cannot hold it.
void ReportLongName(HWND dialog, HWND list, int index, int len)
{
    char name[LONG_TEXT_CAP];
    char text[LONG_TEXT_CAP];
    bool named = false;
    if (len < (int)sizeof name && SendMessageA(list, LB_GETTEXT, index, (LPARAM)name) == len)
        named = JoinText(text, sizeof text, "ERROR : The file name ", name, " is too long.");
    if (!named)
        CopyText(text, sizeof text, "ERROR : A file name is too long.");
    Report(dialog, text, "Name Error", MB_ICONINFORMATION);
}

void ReportJoined(HWND dialog, const char* caption, const char* head, const char* name,
                  const char* tail)
{
    char text[LONG_TEXT_CAP];
    JoinText(text, sizeof text, head, name, tail);
    Report(dialog, text, caption, MB_ICONINFORMATION);
}

// "ERROR : The file <name><tail>"
void ReportFile(HWND dialog, const char* caption, const char* name, const char* tail)
{
    ReportJoined(dialog, caption, "ERROR : The file ", name, tail);
}

void ReportLongPath(HWND dialog, const char* name)
{
    ReportJoined(dialog, "Path Error", "ERROR : The path of the file ", name, " is too long.");
}

bool IsFile(const char* path)
{
    DWORD attrs = GetFileAttributesA(path);
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

// Do both paths name one file (a backup folder that is the texture folder,
// spelt the same or not)?
bool SameFile(const char* a, const char* b)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE ha = CreateFileA(a, 0, share, NULL, OPEN_EXISTING, 0, NULL);
    HANDLE hb = CreateFileA(b, 0, share, NULL, OPEN_EXISTING, 0, NULL);
    BY_HANDLE_FILE_INFORMATION ia, ib;
    bool same = ha != INVALID_HANDLE_VALUE && hb != INVALID_HANDLE_VALUE &&
                GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib) &&
                ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
                ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    if (ha != INVALID_HANDLE_VALUE)
        CloseHandle(ha);
    if (hb != INVALID_HANDLE_VALUE)
        CloseHandle(hb);
    return same;
}

// Does the backup at `path` hold this very texture, untouched or converted?
// Only then may a texture whose name is already backed up be rewritten: any
// other texture would have its only copy written over.
bool BackupMatches(const char* path, const uint8_t* block)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    uint8_t chunk[4096];
    bool same = true;       // the texture is the backup, e.g. after a restore
    bool converted = true;  // the texture is the backup's converted form
    DWORD at = 0;
    while (at < TEXTURE_SIZE && (same || converted)) {
        DWORD n = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &n, NULL) || n == 0)
            break;
        if (n > TEXTURE_SIZE - at)
            n = TEXTURE_SIZE - at;
        for (DWORD i = 0; i < n; ++i) {
            same = same && chunk[i] == block[at + i];
            converted = converted && RemappedValue(chunk[i]) == block[at + i];
        }
        at += n;
    }
    CloseHandle(file);
    return at == TEXTURE_SIZE && (same || converted);
}

// Reads up to TEXTURE_SIZE bytes; got is how many there were.
bool ReadBlock(HANDLE file, uint8_t* block, DWORD* got)
{
    *got = 0;
    while (*got < TEXTURE_SIZE) {
        DWORD n = 0;
        if (!ReadFile(file, block + *got, TEXTURE_SIZE - *got, &n, NULL))
            return false;
        if (n == 0)
            break;  // end of file
        *got += n;
    }
    return true;
}

// Converts entry `index` of the list. True only when its converted block was
// written in full. The original is never written over before a backup of that
// name exists, so a kill at any moment leaves it in one folder or the other.
bool ConvertEntry(Edition* ed, HWND dialog, HWND list, int index)
{
    int len = (int)SendMessageA(list, LB_GETTEXTLEN, index, 0);
    if (len == LB_ERR)
        return false;
    // Measured before reading, so that the name field is never overrun.
    if (len > NAME_CAP - 1) {
        ReportLongName(dialog, list, index, len);
        return false;
    }
    char name[NAME_CAP];
    if (SendMessageA(list, LB_GETTEXT, index, (LPARAM)name) != len)
        return false;

    char texturePath[FOLDER_CAP];
    char backupPath[FOLDER_CAP];
    if (!JoinText(texturePath, sizeof texturePath, ed->installFolder, "\\Texture\\", name)) {
        ReportLongPath(dialog, name);
        return false;
    }
    // No backup folder: no backup can be made, so nothing is touched.
    if (ed->backupFolder[0] == '\0') {
        ReportFile(dialog, "Backup Error", name, " could not be backed up.");
        return false;
    }
    if (!JoinText(backupPath, sizeof backupPath, ed->backupFolder, "\\", name)) {
        ReportLongPath(dialog, name);
        return false;
    }

    HANDLE file = CreateFileA(texturePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        char text[NOT_OPENED_CAP];
        // The name is glued to the rest of the text, as users have always seen it.
        JoinText(text, sizeof text, "ERROR : The file ", name, "could not be opened.");
        Report(dialog, text, "File not found Error", MB_ICONINFORMATION);
        return false;
    }
    DWORD got = 0;
    bool read = ReadBlock(file, ed->texture, &got);
    CloseHandle(file);
    if (!read) {
        Report(dialog, "ERROR : Could not read file.", "Error", MB_ICONINFORMATION);
        return false;
    }
    // A short file would be written out with bytes of another texture.
    if (got < TEXTURE_SIZE) {
        ReportFile(dialog, "Size Error", name, " is shorter than 65,536 bytes.");
        return false;
    }

    // A move that fails because that name is already backed up keeps the
    // earlier backup and the texture is rewritten in place; any other failure
    // leaves the texture as it is, since it would have no backup. Neither
    // counts when the "backup" is the texture itself.
    bool backedUp;
    if (SameFile(texturePath, backupPath))
        backedUp = false;
    else if (MoveFileA(texturePath, backupPath))
        backedUp = !IsFile(texturePath);
    else
        backedUp = IsFile(backupPath);
    if (!backedUp) {
        ReportFile(dialog, "Backup Error", name, " could not be backed up.");
        return false;
    }
    // The block read is still the untouched texture here.
    if (IsFile(texturePath) && !BackupMatches(backupPath, ed->texture)) {
        ReportFile(dialog, "Backup Error", name,
                   " could not be backed up: another file of that name is already kept.");
        return false;
    }

    RemapNightLights(ed->texture);
    file = CreateFileA(texturePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, NULL,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        Report(dialog, "ERROR : Could not create new file.", "Create Error", MB_ICONINFORMATION);
        return false;
    }
    DWORD written = 0;
    BOOL wrote = WriteFile(file, ed->texture, TEXTURE_SIZE, &written, NULL);
    CloseHandle(file);
    if (!wrote || written != TEXTURE_SIZE) {
        Report(dialog, "ERROR : Could not write file.", "Write Error", MB_ICONINFORMATION);
        return false;
    }
    return true;
}

}  // namespace

void RunConversion(Edition* ed, HWND dialog)
{
    if (ed == NULL)
        return;
    SetCursor(LoadCursorA(NULL, IDC_WAIT));
    HWND list = GetDlgItem(dialog, IDC_CONVERT_LIST);
    int count = list ? (int)SendMessageA(list, LB_GETCOUNT, 0, 0) : 0;
    if (count < 0)
        count = 0;
    int converted = 0;
    for (int i = 0; i < count; ++i) {
        if (ConvertEntry(ed, dialog, list, i))
            ++converted;
        HWND tick = GetDlgItem(dialog, IDC_TICK);
        if (tick)
            ShowWindow(tick, SW_SHOW);
    }
    SetCursor(LoadCursorA(NULL, IDC_ARROW));

    if (converted == count) {
        MessageBoxA(dialog, "Night light flicker removed.", "Task Completed",
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    char text[128];
    StringCchPrintfA(text, ARRAYSIZE(text), "Night light flicker removed from %d of %d textures.",
                     converted, count);
    MessageBoxA(dialog, text, "Task Completed", MB_OK | MB_ICONWARNING);
}
