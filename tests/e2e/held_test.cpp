// The real program held at its own file calls by a debugger, the way a
// second program on a busy machine reaches the same moment now and then:
// each row stops Stedlite.exe at the rename that moves a checked file (a
// texture into the backup folder, a restore's copy into place), swaps that
// file's name for something else, and lets it go on. The Windows way of
// making the swap (a rename of the name) is refused outright, since the
// program holds the file open without delete sharing and renames it by
// that handle; the swap is then made from the Linux side, which Wine lets
// through and whose rename by handle follows the path: the program's proof
// of each rename must catch it. Every row checks the outside file, every
// texture and backup, and every box.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "debugger.h"
#include "driver.h"
#include "ids.h"
#include "support.h"

using namespace testsupport;
using e2e::Press;
using e2e::Stedlite;

namespace {

const DWORD kFileRenameInfo = 3;

// The new name a held SetFileInformationByHandle(FileRenameInfo) gives, or
// "" for another class.
std::string RenameTarget(const HeldCall& call)
{
    if (call.Arg(1) != kFileRenameInfo)
        return std::string();
    DWORD info = call.Arg(2);
    DWORD length = 0;
    if (!call.Read(info + 8, &length, sizeof length))
        return std::string();
    return call.Wide(info + 12, length);
}

// Windows 95, 98 and ME (a prefix set to report 98): the program moves by
// name there, as it always did, those systems having no links.
bool NineX()
{
    return (GetVersion() & 0x80000000u) != 0;
}

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && _stricmp(s.c_str() + s.size() - end.size(), end.c_str()) == 0;
}

BY_HANDLE_FILE_INFORMATION FileInfo(const std::string& path)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h != INVALID_HANDLE_VALUE) {
        GetFileInformationByHandle(h, &info);
        CloseHandle(h);
    }
    return info;
}

bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION ia = FileInfo(a), ib = FileInfo(b);
    return ia.nNumberOfLinks != 0 && ib.nNumberOfLinks != 0 &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// A shell line run on the Linux side, as another user there would.
bool Shell(const std::string& line, const std::function<bool()>& done)
{
    return RunUnix("/bin/sh -c \"" + line + "\"", done);
}

std::string Q(const std::string& windowsPath)
{
    return "'" + UnixPath(windowsPath) + "'";
}

// What a row puts at the swapped name.
enum Planted { kHardLink, kOwnFile, kFolder };

struct HeldRow {
    const char* what;
    bool restore;       // the restore's copy swapped, else the texture before its move
    Planted planted;    // a run's row: what stands at the texture's name then
    bool replaceFails;  // a restore's row: the texture held open without delete sharing
};

struct Fixture {
    TempDir tmp;
    std::string install, textures, backup, outside, own;
    std::vector<std::string> originals;
    std::string outsideBytes, ownBytes;

    Fixture()
    {
        install = tmp / "FS98";
        textures = install + "\\Texture";
        backup = textures + "\\FlikBack";
        outside = tmp / "outside\\secret.bin";
        own = tmp / "own.bin";
        MakeDir(install);
        MakeDir(textures);
        MakeDir(backup);
        MakeDir(tmp / "outside");
        MakeDir(tmp / "app");
        outsideBytes = MakeTexture(65536, 90);
        ownBytes = MakeTexture(65536, 91);
        WriteFileBytes(outside, outsideBytes);
        SetFileAttributesA(outside.c_str(), FILE_ATTRIBUTE_READONLY);
        WriteFileBytes(own, ownBytes);
    }
};

std::vector<CaughtBox> Boxes(Stedlite& app, const std::string& lastCaption, size_t most)
{
    std::vector<CaughtBox> got;
    for (;;) {
        CaughtBox box;
        if (!app.DismissMessageBox(&box))
            break;
        got.push_back(box);
        if ((box.caption == lastCaption && box.text.rfind("ERROR", 0) != 0) || got.size() > most)
            break;
    }
    return got;
}

void ExpectBoxesAre(const std::vector<CaughtBox>& got, const std::vector<CaughtBox>& want)
{
    EXPECT_EQ(got.size(), want.size()) << ShowBoxes(got);
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        EXPECT_EQ(got[i].caption, want[i].caption);
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_STREQ(IconName(got[i].icon), IconName(want[i].icon));
    }
}

TEST(HeldAtItsFileCalls, ASwappedNameIsNeverMovedWrittenOrCounted)
{
    const CaughtBox notBackedUp = { "Backup Error",
                                    "ERROR : The file CITY.R8 could not be backed up.",
                                    MB_ICONINFORMATION, NULL };
    const CaughtBox runEnd = { kRunEndCaption, "Night light flicker removed from 8 of 9 textures.",
                               MB_ICONWARNING, NULL };
    const CaughtBox restoreEnd = {
        kRestoreCaption, "Restore operation completed, but 1 of 9 files could not be copied back.",
        MB_ICONWARNING, NULL
    };
    const std::vector<HeldRow> rows = {
        { "the texture swapped for a hard link to an outside file before its move", false,
          kHardLink, false },
        { "the texture swapped for another file before its move", false, kOwnFile, false },
        { "the texture swapped for a folder before its move", false, kFolder, false },
        { "the restore's copy swapped for a hard link before it replaces the texture", true,
          kHardLink, false },
        { "the same, the replace failing (the texture held without delete sharing)", true,
          kHardLink, true },
    };
    if (NineX())
        GTEST_SKIP() << "Windows 95, 98 and ME move and rename by name";
    auto check = [&](const HeldRow& row) {
        RealRegistry reg;
        Fixture f;
        for (unsigned i = 0; i < 9; ++i) {
            f.originals.push_back(MakeTexture(65536, 60 + i));
            const std::string name = kDefaultTextures[i];
            if (row.restore) {
                ASSERT_TRUE(WriteFileBytes(f.backup + "\\" + name, f.originals.back()));
                ASSERT_TRUE(WriteFileBytes(f.textures + "\\" + name, Remapped(f.originals.back())));
            } else {
                ASSERT_TRUE(WriteFileBytes(f.textures + "\\" + name, f.originals.back()));
            }
        }
        std::string cityOriginal;
        for (unsigned i = 0; i < 9; ++i)
            if (std::string(kDefaultTextures[i]) == "CITY.R8")
                cityOriginal = f.originals[i];
        const std::string city = f.textures + "\\CITY.R8";
        const std::string away = f.textures + "\\CITY.away";
        const std::string copy = f.textures + "\\Stedlite.tmp\\copy0.tmp";
        const std::string copyAway = f.textures + "\\Stedlite.tmp\\copy.away";
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", f.install);
        if (row.restore)
            RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", f.backup);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (row.replaceFails) {
            held = CreateFileA(city.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0,
                               NULL);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }

        // At the program's rename of the one file, the swap: first as a
        // Windows program would make it, then from the Linux side.
        bool windowsSwapRefused = false;
        bool swapped = false;
        Debugger debugger;
        debugger.OnCallTo("kernel32.dll", "SetFileInformationByHandle", [&](const HeldCall& call) {
            std::string target = RenameTarget(call);
            if (swapped ||
                !EndsWith(target, row.restore ? "\\Texture\\CITY.R8" : "\\FlikBack\\CITY.R8"))
                return;
            const std::string& name = row.restore ? copy : city;
            const std::string& aside = row.restore ? copyAway : away;
            windowsSwapRefused = !MoveFileA(name.c_str(), aside.c_str()) &&
                                 GetLastError() == ERROR_SHARING_VIOLATION;
            std::string plant = row.planted == kHardLink  ? "ln " + Q(f.outside) + " " + Q(name)
                                : row.planted == kOwnFile ? "cp " + Q(f.own) + " " + Q(name)
                                                          : "mkdir " + Q(name);
            swapped = Shell("mv " + Q(name) + " " + Q(aside) + " && " + plant, [&] {
                return FileExists(aside) && (FileExists(name) || DirExists(name));
            });
        });
        {
            Stedlite app;
            ASSERT_TRUE(app.StartDebugged(f.tmp / "app", &debugger));
            HWND main = app.WaitMainWindow();
            ASSERT_NE(main, (HWND)NULL);
            HWND dlg = NULL;
            std::vector<CaughtBox> got;
            if (row.restore) {
                PostMessageA(main, WM_COMMAND, kRestoreFs98Button, 0);
                got = Boxes(app, kRestoreCaption, 4);
                ExpectBoxesAre(got, { restoreEnd });
            } else {
                PostMessageA(main, WM_COMMAND, kRemoveFs98Button, 0);
                dlg = app.WaitWindow(kConvCaption);
                ASSERT_NE(dlg, (HWND)NULL);
                Press(dlg, kConvertRunButton);
                got = Boxes(app, kRunEndCaption, 4);
                ExpectBoxesAre(got, { notBackedUp, runEnd });
                Press(dlg, 2);
                ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));
            }
            PostMessageA(main, WM_COMMAND, kExitButton, 0);
            EXPECT_EQ(app.WaitExit(), 0);
        }
        debugger.Join();
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        EXPECT_GE(debugger.Hits("SetFileInformationByHandle"), 9);
        ASSERT_TRUE(swapped) << "the program was never held at that rename";
        EXPECT_TRUE(windowsSwapRefused) << "a Windows program could rename the checked file";

        // The outside file: its bytes and its read-only attribute as they were.
        std::string now;
        ASSERT_TRUE(ReadFileBytes(f.outside, &now));
        EXPECT_TRUE(now == f.outsideBytes) << "the outside file was written";
        EXPECT_EQ(GetFileAttributesA(f.outside.c_str()) & FILE_ATTRIBUTE_READONLY,
                  (DWORD)FILE_ATTRIBUTE_READONLY)
            << "the outside file's attributes were changed";
        if (row.planted == kHardLink) {
            EXPECT_EQ(FileInfo(f.outside).nNumberOfLinks, 2u) << "the planted name was deleted";
        }

        const std::string kept = f.backup + "\\CITY.R8";
        if (!row.restore) {
            // The texture is where the swap put it, untouched; what Wine's
            // rename by path moved into the backup folder is what was planted,
            // and nothing was written at the texture's name.
            std::string texture;
            EXPECT_TRUE(ReadFileBytes(away, &texture) && texture == cityOriginal);
            EXPECT_FALSE(FileExists(city) || DirExists(city));
            if (row.planted == kHardLink) {
                EXPECT_TRUE(SameFile(kept, f.outside));
            } else if (row.planted == kOwnFile) {
                EXPECT_TRUE(ReadFileBytes(kept, &texture) && texture == f.ownBytes);
            } else {
                EXPECT_TRUE(DirExists(kept));
            }
        } else {
            // The backup stays; the texture is still the converted one where
            // the replace failed, else Wine's rename by path put the planted
            // name there, never written through. The restore's own copy was
            // not left under the planted name.
            std::string bytes;
            EXPECT_TRUE(ReadFileBytes(kept, &bytes) && bytes == cityOriginal);
            if (row.replaceFails) {
                EXPECT_TRUE(ReadFileBytes(city, &bytes) && bytes == Remapped(cityOriginal));
            } else {
                EXPECT_TRUE(SameFile(city, f.outside));
            }
        }
        for (unsigned i = 0; i < 9; ++i) {
            const std::string name = kDefaultTextures[i];
            if (name == "CITY.R8")
                continue;
            SCOPED_TRACE(name);
            std::string texture, backupBytes;
            ASSERT_TRUE(ReadFileBytes(f.textures + "\\" + name, &texture));
            ASSERT_TRUE(ReadFileBytes(f.backup + "\\" + name, &backupBytes));
            EXPECT_TRUE(backupBytes == f.originals[i]);
            EXPECT_TRUE(texture == (row.restore ? f.originals[i] : Remapped(f.originals[i])));
        }
        SetFileAttributesA(f.outside.c_str(), FILE_ATTRIBUTE_NORMAL);
    };
    for (const HeldRow& row : rows) {
        SCOPED_TRACE(row.what);
        check(row);
    }
}

}  // namespace

namespace {

// Names of the folder exactly as stored (the test's own ListFiles gives
// them in capitals).
std::vector<std::string> StoredNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder that tells case apart, as a Linux disk under Wine: CITY.R8 and
// city.r8 side by side, the second made from the Linux side either before
// the run (refused before anything moves) or while the program is held at
// CITY.R8's move (met after it). Either way the box says what was done:
// CITY.R8 is untouched in the Texture folder, or kept in the backup folder
// and said to be, never converted over the other file nor called not
// backed up.
TEST(TwoSpellings, RefusedBeforeTheMoveOrToldTruthfullyAfterIt)
{
    for (bool afterMove : { false, true }) {
        SCOPED_TRACE(afterMove ? "the other spelling made during the move"
                               : "both there before the run");
        RealRegistry reg;
        Fixture f;
        for (unsigned i = 0; i < 9; ++i) {
            f.originals.push_back(MakeTexture(65536, 20 + i));
            ASSERT_TRUE(WriteFileBytes(f.textures + "\\" + kDefaultTextures[i],
                                       f.originals.back()));
        }
        std::string cityOriginal;
        for (unsigned i = 0; i < 9; ++i)
            if (std::string(kDefaultTextures[i]) == "CITY.R8")
                cityOriginal = f.originals[i];
        const std::string other = MakeTexture(65536, 33);
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", f.install);
        if (!afterMove) {
            ASSERT_TRUE(PlantFile(f.textures, "city.r8", other));
        }
        bool planted = false;
        Debugger debugger;
        debugger.OnCallTo("kernel32.dll", "SetFileInformationByHandle", [&](const HeldCall& call) {
            if (afterMove && !planted && EndsWith(RenameTarget(call), "\\FlikBack\\CITY.R8"))
                planted = PlantFile(f.textures, "city.r8", other);
        });
        // Where the move is by name.
        debugger.OnCallTo("kernel32.dll", "MoveFileA", [&](const HeldCall& call) {
            if (afterMove && !planted && EndsWith(call.String(call.Arg(1)), "\\FlikBack\\CITY.R8"))
                planted = PlantFile(f.textures, "city.r8", other);
        });
        std::vector<CaughtBox> got;
        {
            Stedlite app;
            ASSERT_TRUE(app.StartDebugged(f.tmp / "app", &debugger));
            HWND main = app.WaitMainWindow();
            ASSERT_NE(main, (HWND)NULL);
            PostMessageA(main, WM_COMMAND, kRemoveFs98Button, 0);
            HWND dlg = app.WaitWindow(kConvCaption);
            ASSERT_NE(dlg, (HWND)NULL);
            Press(dlg, kConvertRunButton);
            got = Boxes(app, kRunEndCaption, 4);
            Press(dlg, 2);
            ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));
            PostMessageA(main, WM_COMMAND, kExitButton, 0);
            EXPECT_EQ(app.WaitExit(), 0);
        }
        debugger.Join();
        EXPECT_EQ(planted, afterMove);
        std::vector<std::string> stored = StoredNames(f.textures);
        std::string all;
        for (const std::string& n : stored)
            all += n + " ";
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(f.textures + "\\city.r8", &bytes) && bytes == other);
        bool cityThere = std::find(stored.begin(), stored.end(), "CITY.R8") != stored.end();
        bool cityKept = ReadFileBytes(f.backup + "\\CITY.R8", &bytes) && bytes == cityOriginal;
        const CaughtBox runEnd = { kRunEndCaption,
                                   "Night light flicker removed from 8 of 9 textures.",
                                   MB_ICONWARNING, NULL };
        if (!afterMove) {
            // Refused before anything moved: untouched where it was.
            EXPECT_TRUE(cityThere) << all;
            EXPECT_FALSE(cityKept);
            EXPECT_TRUE(ReadFileBytes(f.textures + "\\CITY.R8", &bytes) && bytes == cityOriginal);
            ExpectBoxesAre(got,
                           { { "Backup Error",
                               "ERROR : The file CITY.R8 could not be converted: another file of "
                               "that name is in the folder.",
                               MB_ICONINFORMATION, NULL },
                             runEnd });
        } else {
            // Its name taken by the other spelling, which under Wine every
            // lookup of CITY.R8 then finds, so it cannot be put back: kept,
            // and said so.
            EXPECT_FALSE(cityThere) << all;
            EXPECT_TRUE(cityKept);
            ExpectBoxesAre(got,
                           { { "Backup Error",
                               "ERROR : The file CITY.R8 was backed up but not converted: another "
                               "file of that name is in the folder.",
                               MB_ICONINFORMATION, NULL },
                             runEnd });
        }
        EXPECT_EQ(stored.size(), afterMove ? 9u : 10u) << all;
        for (unsigned i = 0; i < 9; ++i) {
            const std::string name = kDefaultTextures[i];
            if (name == "CITY.R8")
                continue;
            std::string texture, kept;
            EXPECT_TRUE(ReadFileBytes(f.textures + "\\" + name, &texture) &&
                        texture == Remapped(f.originals[i]));
            EXPECT_TRUE(ReadFileBytes(f.backup + "\\" + name, &kept) && kept == f.originals[i]);
        }
    }
}

}  // namespace
