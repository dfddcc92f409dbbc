// The real program, started as its own process in the test prefix and used
// from outside as a person would use it. Everything it leaves behind is then
// checked with the test's own file and registry calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;
using e2e::OpenFs98Dialog;
using e2e::Press;
using e2e::PressExit;
using e2e::StartRestore;
using e2e::StartRun;
using e2e::Stedlite;

namespace {

TEST(RealProgram, StartsShowsItsWindowAndExitsWithZero)
{
    RealRegistry reg;
    TempDir tmp;
    Stedlite app;
    ASSERT_FALSE(StedliteExe().empty()) << "STEDLITE_EXE is not set";
    ASSERT_TRUE(app.Start(tmp.path()));
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(WindowText(main), kMainTitle);
    // Nothing installed: the edition buttons are off, Exit is on.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, kRemoveFs98Button)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, kRestoreFs95Button)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, kExitButton)));
    PressExit(main);
    EXPECT_EQ(app.WaitExit(), 0);
}

TEST(RealProgram, RemovesTheFlickerAndRestoresIt)
{
    RealRegistry reg;
    TempDir tmp;
    const std::string install = tmp / "FS98";
    const std::string textures = install + "\\Texture";
    MakeDir(install);
    MakeDir(textures);
    std::vector<std::string> originals;
    for (unsigned i = 0; i < 9; ++i) {
        originals.push_back(MakeTexture(65536, i + 1));
        ASSERT_TRUE(WriteFileBytes(textures + "\\" + kDefaultTextures[i], originals.back()));
    }
    RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);

    MakeDir(tmp / "app");
    Stedlite app;
    ASSERT_TRUE(app.Start(tmp / "app"));
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(main, kRemoveFs98Button)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, kRemoveFs95Button)));

    // Remove the flicker.
    HWND dlg = OpenFs98Dialog(app, main);
    ASSERT_NE(dlg, (HWND)NULL);
    std::vector<std::string> want(kDefaultTextures, kDefaultTextures + 9);
    EXPECT_EQ(RemoteListItems(GetDlgItem(dlg, kConvertList)), want);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, kTick)));
    StartRun(dlg);
    CaughtBox box;
    ASSERT_TRUE(app.DismissMessageBox(&box));
    EXPECT_EQ(box.caption, kRunEndCaption);
    EXPECT_EQ(box.text, "Night light flicker removed.");
    EXPECT_STREQ(IconName(box.icon), "information");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, kTick)));
    Press(dlg, IDCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));

    const std::string backup = textures + "\\FlikBack";
    for (unsigned i = 0; i < 9; ++i) {
        SCOPED_TRACE(kDefaultTextures[i]);
        std::string now, kept;
        ASSERT_TRUE(ReadFileBytes(textures + "\\" + kDefaultTextures[i], &now));
        ASSERT_TRUE(ReadFileBytes(backup + "\\" + kDefaultTextures[i], &kept));
        EXPECT_TRUE(now == Remapped(originals[i]));
        EXPECT_TRUE(kept == originals[i]);
    }
    EXPECT_EQ(ListFiles(backup), want);
    DWORD type = 0;
    std::string stored;
    ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path", &type, &stored));
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(std::string(stored.c_str()), backup);

    // Put it back.
    StartRestore(main);
    ASSERT_TRUE(app.DismissMessageBox(&box));
    EXPECT_EQ(box.caption, kRestoreCaption);
    EXPECT_EQ(box.text, "Restore operation completed: 9 files copied back.");
    EXPECT_STREQ(IconName(box.icon), "information");
    for (unsigned i = 0; i < 9; ++i) {
        std::string now;
        ASSERT_TRUE(ReadFileBytes(textures + "\\" + kDefaultTextures[i], &now));
        EXPECT_TRUE(now == originals[i]) << kDefaultTextures[i];
    }

    PressExit(main);
    EXPECT_EQ(app.WaitExit(), 0);
}

// A file with a second name elsewhere (a hard link a user who may write the
// texture folder made to a file of their choosing) is never read from or
// written into by the elevated program: each row plants one at CITY.R8, in
// the texture folder or the backup folder, as such a user would, and the
// real program's run or restore must leave the outside file as it was, put
// none of its bytes into the texture folder, say "Link Error" or the
// restore's own box for it, and treat the other eight textures exactly as
// always.
// The identity of an existing file (0 links when it cannot be opened).
BY_HANDLE_FILE_INFORMATION FileInfo(const std::string& path)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, 0, NULL);
    if (h != INVALID_HANDLE_VALUE) {
        GetFileInformationByHandle(h, &info);
        CloseHandle(h);
    }
    return info;
}

DWORD LinkCount(const std::string& path)
{
    return FileInfo(path).nNumberOfLinks;
}

bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION ia = FileInfo(a), ib = FileInfo(b);
    return ia.nNumberOfLinks != 0 && ib.nNumberOfLinks != 0 &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// Each of the nine default textures but `skip` after a run (its original
// kept, the texture converted) or after a restore (the original back, and
// still kept); `originals` in the order of kDefaultTextures.
void ExpectDefaults(const std::string& textures, const std::string& backup,
                    const std::vector<std::string>& originals, bool restored,
                    const char* skip = NULL)
{
    for (unsigned i = 0; i < 9; ++i) {
        if (skip != NULL && std::string(kDefaultTextures[i]) == skip)
            continue;
        SCOPED_TRACE(kDefaultTextures[i]);
        std::string now, kept;
        ASSERT_TRUE(ReadFileBytes(textures + "\\" + kDefaultTextures[i], &now));
        ASSERT_TRUE(ReadFileBytes(backup + "\\" + kDefaultTextures[i], &kept));
        EXPECT_TRUE(kept == originals[i]);
        EXPECT_TRUE(now == (restored ? originals[i] : Remapped(originals[i])));
    }
}

struct SecondNameRow {
    const char* what;
    bool restore;  // a restore, else a conversion run
    // Plants the link; `outside` is the outside file, made here.
    std::function<void(const std::string& textures, const std::string& backup,
                       const std::string& outside, std::string* outsideBytes)>
        plant;
    std::vector<CaughtBox> boxes;  // the last one is the final message
};

TEST(RealProgram, NeverUsesAFileWithASecondName)
{
    const char kEvil[] = "CITY.R8";
    const CaughtBox linkError = {
        "Link Error",
        "ERROR : The file CITY.R8 is a link to another place, so it was not converted.",
        MB_ICONINFORMATION, NULL
    };
    auto runEnd = [](int done, int total) {
        return CaughtBox{ kRunEndCaption,
                          "Night light flicker removed from " + std::to_string(done) + " of " +
                              std::to_string(total) + " textures.",
                          MB_ICONWARNING, NULL };
    };
    std::vector<SecondNameRow> rows = {
        { "a short texture linked outside, its whole backup kept (a recovery's target)",
          false,
          [](const std::string& textures, const std::string& backup, const std::string& outside,
             std::string* bytes) {
              *bytes = MakeTexture(1000, 71);
              WriteFileBytes(outside, *bytes);
              DeleteFileA((textures + "\\CITY.R8").c_str());
              MakeHardLink(textures + "\\CITY.R8", outside);
              WriteFileBytes(backup + "\\CITY.R8", MakeTexture(65536, 72));
          },
          { linkError, linkError, runEnd(8, 10) } },
        { "a whole texture linked outside, its bytes kept (a rewrite in place)",
          false,
          [](const std::string& textures, const std::string& backup, const std::string& outside,
             std::string* bytes) {
              *bytes = MakeTexture(65536, 73);
              WriteFileBytes(outside, *bytes);
              DeleteFileA((textures + "\\CITY.R8").c_str());
              MakeHardLink(textures + "\\CITY.R8", outside);
              WriteFileBytes(backup + "\\CITY.R8", *bytes);
          },
          { linkError, runEnd(8, 9) } },
        { "a texture linked outside, nothing kept (a plain run)",
          false,
          [](const std::string& textures, const std::string&, const std::string& outside,
             std::string* bytes) {
              *bytes = MakeTexture(65536, 74);
              WriteFileBytes(outside, *bytes);
              DeleteFileA((textures + "\\CITY.R8").c_str());
              MakeHardLink(textures + "\\CITY.R8", outside);
          },
          { linkError, runEnd(8, 9) } },
        { "a backup linked outside, its texture missing (a recovery's source)",
          false,
          [](const std::string& textures, const std::string& backup, const std::string& outside,
             std::string* bytes) {
              *bytes = MakeTexture(65536, 75);
              WriteFileBytes(outside, *bytes);
              DeleteFileA((textures + "\\CITY.R8").c_str());
              MakeHardLink(backup + "\\CITY.R8", outside);
          },
          { linkError,
            { "File not found Error", "ERROR : The file CITY.R8could not be opened.",
              MB_ICONINFORMATION, NULL },
            runEnd(8, 10) } },
        { "a backup linked outside (a restore's source)",
          true,
          [](const std::string& textures, const std::string& backup, const std::string& outside,
             std::string* bytes) {
              *bytes = MakeTexture(65536, 76);
              WriteFileBytes(outside, *bytes);
              DeleteFileA((textures + "\\CITY.R8").c_str());
              DeleteFileA((backup + "\\CITY.R8").c_str());
              MakeHardLink(backup + "\\CITY.R8", outside);
          },
          { { kRestoreCaption,
              "ERROR : The file CITY.R8 is a link to another place, so it was not restored.",
              MB_ICONERROR, NULL },
            { kRestoreCaption,
              "Restore operation completed, but 1 of 9 files could not be copied back.",
              MB_ICONWARNING, NULL } } },
    };
    // A lambda per row, so that a fatal failure ends that row only.
    auto check = [&](const SecondNameRow& row) {
        RealRegistry reg;
        TempDir tmp;
        const std::string install = tmp / "FS98";
        const std::string textures = install + "\\Texture";
        const std::string backup = textures + "\\FlikBack";
        const std::string outside = tmp / "outside\\secret.bin";
        MakeDir(install);
        MakeDir(textures);
        MakeDir(backup);
        MakeDir(tmp / "outside");
        std::vector<std::string> originals;
        for (unsigned i = 0; i < 9; ++i) {
            originals.push_back(MakeTexture(65536, 40 + i));
            // A restore finds the run already made: backups kept, textures converted.
            if (row.restore) {
                ASSERT_TRUE(WriteFileBytes(backup + "\\" + kDefaultTextures[i], originals.back()));
                ASSERT_TRUE(WriteFileBytes(textures + "\\" + kDefaultTextures[i],
                                           Remapped(originals.back())));
            } else {
                ASSERT_TRUE(WriteFileBytes(textures + "\\" + kDefaultTextures[i],
                                           originals.back()));
            }
        }
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);
        if (row.restore)
            RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", backup);
        std::string outsideBytes;
        row.plant(textures, backup, outside, &outsideBytes);
        ASSERT_EQ(LinkCount(outside), 2u) << "the second name was not made";

        MakeDir(tmp / "app");
        Stedlite app;
        ASSERT_TRUE(app.Start(tmp / "app"));
        HWND main = app.WaitMainWindow();
        ASSERT_NE(main, (HWND)NULL);
        std::vector<CaughtBox> got;
        HWND dlg = NULL;
        if (row.restore) {
            StartRestore(main);
        } else {
            dlg = OpenFs98Dialog(app, main);
            ASSERT_NE(dlg, (HWND)NULL);
            StartRun(dlg);
        }
        const std::string last = row.restore ? kRestoreCaption : kRunEndCaption;
        for (;;) {
            CaughtBox box;
            ASSERT_TRUE(app.DismissMessageBox(&box)) << ShowBoxes(got);
            got.push_back(box);
            if (box.caption == last && box.text.rfind("ERROR", 0) != 0)
                break;
            ASSERT_LT(got.size(), row.boxes.size() + 2) << ShowBoxes(got);
        }
        EXPECT_EQ(got.size(), row.boxes.size()) << ShowBoxes(got);
        for (size_t i = 0; i < got.size() && i < row.boxes.size(); ++i) {
            EXPECT_EQ(got[i].caption, row.boxes[i].caption);
            EXPECT_EQ(got[i].text, row.boxes[i].text);
            EXPECT_STREQ(IconName(got[i].icon), IconName(row.boxes[i].icon));
        }
        if (dlg != NULL) {
            Press(dlg, IDCANCEL);
            ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));
        }
        PressExit(main);
        EXPECT_EQ(app.WaitExit(), 0);

        std::string now;
        ASSERT_TRUE(ReadFileBytes(outside, &now));
        EXPECT_TRUE(now == outsideBytes) << "the outside file was written";
        // Nothing of the outside file, as it is or converted, nor a start of
        // either, stands in the texture folder, apart from the planted second
        // name itself, which stays as it was planted.
        const std::string converted = Remapped(outsideBytes);
        EXPECT_EQ(LinkCount(outside), 2u) << "the planted name was moved or replaced";
        for (const std::string& name : ListFiles(textures)) {
            if (SameFile(textures + "\\" + name, outside))
                continue;
            std::string bytes;
            ReadFileBytes(textures + "\\" + name, &bytes);
            bool outsideOnes = !bytes.empty() &&
                               (outsideBytes.compare(0, bytes.size(), bytes) == 0 ||
                                converted.compare(0, bytes.size(), bytes) == 0);
            EXPECT_FALSE(outsideOnes) << name << " holds the outside file's bytes";
        }
        ExpectDefaults(textures, backup, originals, row.restore, kEvil);
    };
    for (const SecondNameRow& row : rows) {
        SCOPED_TRACE(row.what);
        check(row);
    }
}

// A simulator converted where it was, then moved whole (its backups inside
// Texture\FlikBack going with it) or reinstalled elsewhere, the detection
// value pointing at the new place: the remembered backup folder is gone.
// Each row is its own start of the real program after a real conversion at
// the old place; a question is answered as a user would, and what the
// program leaves on disk and in the registry is checked afterwards. After a
// fresh reinstall (no backups at the new place) a run offers to start
// afresh there; a restore refuses and says what to do.
enum MovedBackups { kMovedInside, kEmptyFolder, kNoFolder };

struct MovedRow {
    const char* what;
    bool restore;          // a restore, else a conversion run
    MovedBackups backups;  // what the new place holds of its backup folder
    int answer;            // IDYES or IDNO to the question; 0: none is asked
};

// The nine defaults converted by the real program, wherever the detection
// value points; *done only when it said so.
void ConvertWithTheProgram(const std::string& appFolder, bool* done)
{
    *done = false;
    Stedlite app;
    ASSERT_TRUE(app.Start(appFolder));
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    HWND dlg = OpenFs98Dialog(app, main);
    ASSERT_NE(dlg, (HWND)NULL);
    StartRun(dlg);
    CaughtBox box;
    ASSERT_TRUE(app.DismissMessageBox(&box));
    ASSERT_EQ(box.text, "Night light flicker removed.");
    Press(dlg, IDCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));
    PressExit(main);
    ASSERT_EQ(app.WaitExit(), 0);
    *done = true;
}

// Every file of a folder with its bytes; empty for a folder that is not there.
std::map<std::string, std::string> FolderBytes(const std::string& folder)
{
    std::map<std::string, std::string> bytes;
    if (!DirExists(folder))
        return bytes;
    for (const std::string& name : ListFiles(folder))
        ReadFileBytes(folder + "\\" + name, &bytes[name]);
    return bytes;
}

TEST(RealProgram, AMovedSimulatorsBackupFolderIsNeverTakenForAnEmptyOne)
{
    const std::vector<MovedRow> rows = {
        { "a restore, the backups moved inside, answered Yes", true, kMovedInside, IDYES },
        { "a restore, the backups moved inside, answered No", true, kMovedInside, IDNO },
        { "a run, the backups moved inside, answered Yes", false, kMovedInside, IDYES },
        { "a run, the backups moved inside, answered No", false, kMovedInside, IDNO },
        { "a restore, the new backup folder empty", true, kEmptyFolder, 0 },
        { "a run, reinstalled without a backup folder, answered Yes", false, kNoFolder, IDYES },
        { "a run, reinstalled without a backup folder, answered No", false, kNoFolder, IDNO },
        { "a run, the new backup folder empty, answered Yes", false, kEmptyFolder, IDYES },
    };
    auto check = [](const MovedRow& row) {
        RealRegistry reg;
        TempDir tmp;
        const std::string oldInstall = tmp / "FS98";
        const std::string oldBackup = oldInstall + "\\Texture\\FlikBack";
        const std::string install = tmp / "Games\\FS98b";
        const std::string textures = install + "\\Texture";
        const std::string backup = textures + "\\FlikBack";
        MakeDir(oldInstall);
        MakeDir(oldInstall + "\\Texture");
        std::vector<std::string> originals;
        for (unsigned i = 0; i < 9; ++i) {
            originals.push_back(MakeTexture(65536, 90 + i));
            ASSERT_TRUE(WriteFileBytes(oldInstall + "\\Texture\\" + kDefaultTextures[i],
                                       originals.back()));
        }
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", oldInstall);
        MakeDir(tmp / "app");
        bool converted = false;
        ConvertWithTheProgram(tmp / "app", &converted);
        ASSERT_TRUE(converted);
        std::string stored;
        DWORD type = 0;
        ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path", &type, &stored));
        ASSERT_EQ(std::string(stored.c_str()), oldBackup);

        // Moved whole, then pointed at.
        MakeDir(tmp / "Games");
        ASSERT_TRUE(MoveFileA(oldInstall.c_str(), install.c_str()));
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);
        if (row.backups == kMovedInside && !row.restore) {
            // CITY.R8 put back by hand: a run has something to back up.
            ASSERT_TRUE(MoveFileExA((backup + "\\CITY.R8").c_str(),
                                    (textures + "\\CITY.R8").c_str(), MOVEFILE_REPLACE_EXISTING));
        }
        if (row.backups != kMovedInside) {
            // Reinstalled: untouched textures, and no backups to be found.
            RemoveTree(backup);
            if (row.backups == kEmptyFolder)
                MakeDir(backup);
            for (unsigned i = 0; i < 9; ++i)
                ASSERT_TRUE(WriteFileBytes(textures + "\\" + kDefaultTextures[i], originals[i]));
        }
        const std::map<std::string, std::string> texturesBefore = FolderBytes(textures);
        const std::map<std::string, std::string> backupBefore = FolderBytes(backup);

        Stedlite app;
        ASSERT_TRUE(app.Start(tmp / "app"));
        HWND main = app.WaitMainWindow();
        ASSERT_NE(main, (HWND)NULL);
        HWND dlg = NULL;
        // "Display Backup Path ..." tells of the folder the dialog holds:
        // one gone with a warning, the one now used plainly.
        auto expectPath = [&](const std::string& folder, bool gone) {
            Press(dlg, kBackupPathButton);
            CaughtBox box;
            ASSERT_TRUE(app.DismissMessageBox(&box));
            ExpectBox(box, { "Flight Simulator 98 Backup Path",
                             gone ? folder + "\n\nWARNING : This folder is not there. If it or the "
                                             "simulator was moved or reinstalled, see README.TXT "
                                             "before you convert or restore."
                                  : folder,
                             gone ? (UINT)MB_ICONWARNING : (UINT)MB_ICONINFORMATION, dlg });
        };
        if (row.restore) {
            StartRestore(main);
        } else {
            dlg = OpenFs98Dialog(app, main);
            ASSERT_NE(dlg, (HWND)NULL);
            expectPath(oldBackup, true);
            StartRun(dlg);
        }
        const std::string job = row.restore ? "restore from it?" : "convert?";
        std::vector<CaughtBox> want;
        if (row.answer != 0 && row.backups == kMovedInside) {
            want.push_back({ "Backup Folder",
                             "The backup folder " + oldBackup + " is not there, but " + backup +
                                 " holds backups of this simulator's textures. Use that folder "
                                 "from now on, and " +
                                 job,
                             MB_ICONQUESTION, NULL });
        } else if (row.answer != 0) {
            want.push_back({ "Backup Folder",
                             "The backup folder " + oldBackup + " is not there, and " + backup +
                                 " holds no backups either. If the simulator was reinstalled and "
                                 "its textures are untouched, start afresh: use that folder from "
                                 "now on, and convert?",
                             MB_ICONQUESTION, NULL });
        }
        if (row.answer == IDYES && row.restore)
            want.push_back(Restored(9));
        else if (row.answer == IDYES)
            want.push_back({ kRunEndCaption, "Night light flicker removed.", MB_ICONINFORMATION,
                             NULL });
        else if (row.restore)
            want.push_back({ "Folder Error",
                             "ERROR : The backup folder " + oldBackup +
                                 " is not there, so nothing was "
                                 "restored. After a fresh reinstall of the simulator, run the "
                                 "conversion once to start afresh; otherwise see README.TXT.",
                             MB_ICONERROR, NULL });
        else
            want.push_back({ "Folder Error",
                             "ERROR : The backup folder " + oldBackup +
                                 " is not there, so nothing was converted.",
                             MB_ICONERROR, NULL });
        std::vector<CaughtBox> got;
        for (size_t i = 0; i < want.size(); ++i) {
            CaughtBox box;
            HWND hwnd = NULL;
            ASSERT_TRUE(app.WaitMessageBox(&box, &hwnd)) << ShowBoxes(got);
            got.push_back(box);
            PostMessageA(hwnd, WM_COMMAND, want[i].icon == MB_ICONQUESTION ? row.answer : IDOK, 0);
            ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); })) << ShowBoxes(got);
        }
        CaughtBox extra;
        EXPECT_FALSE(app.WaitMessageBox(&extra, NULL, 500)) << "one box more: " << extra.text;
        ExpectBoxes(got, want, row.restore ? main : dlg);
        if (dlg != NULL) {
            // The tick only for a run that went on.
            EXPECT_EQ(IsWindowVisible(GetDlgItem(dlg, kTick)) != FALSE, row.answer == IDYES);
            expectPath(row.answer == IDYES ? backup : oldBackup, row.answer != IDYES);
            Press(dlg, IDCANCEL);
            ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));
        }
        PressExit(main);
        EXPECT_EQ(app.WaitExit(), 0);

        // Yes remembers the new folder as the program writes it (REG_SZ; the
        // system adds the terminator the count leaves out, as it does for
        // the first one); anything else leaves the old one, and nothing
        // makes the old folder again.
        ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path", &type, &stored));
        EXPECT_EQ(type, (DWORD)REG_SZ);
        EXPECT_EQ(std::string(stored.c_str()), row.answer == IDYES ? backup : oldBackup);
        EXPECT_FALSE(DirExists(oldInstall));
        if (row.answer != IDYES) {
            EXPECT_TRUE(FolderBytes(textures) == texturesBefore) << "a texture was touched";
            EXPECT_TRUE(FolderBytes(backup) == backupBefore) << "the backup folder was touched";
            EXPECT_EQ(DirExists(backup), row.backups != kNoFolder);
            return;
        }
        ExpectDefaults(textures, backup, originals, row.restore);
    };
    for (const MovedRow& row : rows) {
        SCOPED_TRACE(row.what);
        check(row);
    }
}

}  // namespace
