#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../textures/backup.h"
#include "../../textures/editions.h"
#include "../../dialogs/dialogs.h"
#include "../../textures/restore.h"
#include "../../resources/resource.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

// A file's time of last change, in 100 ns units.
ULONGLONG ChangedAt(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return ((ULONGLONG)data.ftLastWriteTime.dwHighDateTime << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

void SetChangedAt(const std::string& path, ULONGLONG at)
{
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, NULL,
                           OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    FILETIME ft = { (DWORD)at, (DWORD)(at >> 32) };
    EXPECT_TRUE(SetFileTime(h, NULL, NULL, &ft));
    CloseHandle(h);
}

// Two moments far apart: 2001 and 2011.
const ULONGLONG kBackupTime = 126000000000000000ull;
const ULONGLONG kTextureTime = 129400000000000000ull;

// FS98 installed, its backup folder established and filled with originals,
// its texture folder holding converted files.
class Restore : public ::testing::Test {
protected:
    RegistrySandbox sandbox;
    TempDir tmp;
    Edition* ed = NULL;
    HWND owner = NULL;
    std::string textures, backup;
    std::map<std::string, std::string> backups;

    void SetUp() override
    {
        ResetEditions();
        ed = InstallEdition(EDITION_FS98, tmp / "FS98");
        textures = tmp / "FS98\\Texture";
        owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                                GetModuleHandleA(NULL), NULL);
    }
    void TearDown() override { DestroyWindow(owner); }

    // An empty texture folder and backup folder again, for the next case.
    void Afresh()
    {
        RemoveTree(textures);
        MakeDir(textures);
        backups.clear();
        if (!backup.empty())
            MakeDir(backup);
    }

    void Converted(const std::vector<std::string>& names)
    {
        EstablishBackupFolder(ed);
        backup = ed->backupFolder;
        unsigned seed = 50;
        for (const std::string& n : names) {
            backups[n] = MakeTexture(65536, seed++);
            ASSERT_TRUE(WriteFileBytes(backup + "\\" + n, backups[n]));
            ASSERT_TRUE(WriteFileBytes(textures + "\\" + n, Remapped(backups[n])));
        }
    }

    // The backup folder's R8 files in the order a restore finds them.
    std::vector<std::string> InListingOrder() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((backup + "\\*.r8").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
        return names;
    }

    // Runs a restore, which must end with this one box over the owner.
    void ExpectRestore(const Edition* which, const char* caption, const std::string& text,
                       UINT icon)
    {
        BoxCatcher catcher;
        RestoreAndShow(which, owner);
        ASSERT_EQ(catcher.boxes.size(), 1u) << ShowBoxes(catcher.boxes);
        ExpectBox(catcher.boxes[0], { caption, text, icon, owner });
    }

    void ExpectRestored(const std::string& name)
    {
        std::string now, kept;
        EXPECT_TRUE(ReadFileBytes(textures + "\\" + name, &now) && now == backups[name]) << name;
        // The backup stays where it is.
        EXPECT_TRUE(ReadFileBytes(backup + "\\" + name, &kept) && kept == backups[name]) << name;
    }
};

TEST_F(Restore, TwiceIsOnce)
{
    Converted({ "CITY.R8", "URBAN.R8", "BURB.R8" });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ExpectRestore(ed, kRestoreCaption, Restored((int)backups.size()).text, MB_ICONINFORMATION);
        for (const auto& b : backups)
            ExpectRestored(b.first);
        EXPECT_EQ(ListFiles(backup),
                  (std::vector<std::string>{ "BURB.R8", "CITY.R8", "URBAN.R8" }));
    }
}

// Whatever stands at the restore's working name (left by a restore cut
// short, or put there by someone else) neither blocks a restore nor is
// changed by it, and the restore leaves nothing of its own behind.
TEST_F(Restore, WorkingNameTakenIsLeftAlone)
{
    std::string elsewhere = tmp / "Elsewhere";
    MakeDir(elsewhere);
    ASSERT_TRUE(WriteFileBytes(elsewhere + "\\KEEP.R8", "kept elsewhere"));
    struct Planted {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Planted planted[] = {
        { "a file", [](const std::string& at) { WriteFileBytes(at, std::string(1000, 'x')); } },
        { "a read-only file",
          [](const std::string& at) {
              WriteFileBytes(at, "read-only");
              SetFileAttributesA(at.c_str(), FILE_ATTRIBUTE_READONLY);
          } },
        { "a folder",
          [](const std::string& at) {
              MakeDir(at);
              WriteFileBytes(at + "\\copy.tmp", "inside");
          } },
        { "a link to a folder",
          [&](const std::string& at) { EXPECT_TRUE(MakeLink(at, elsewhere)); } },
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        Afresh();
        Converted({ "CITY.R8", "URBAN.R8" });
        std::string at = textures + "\\Stedlite.tmp";
        p.plant(at);
        std::map<std::string, std::string> before = FolderTree(textures);
        DWORD attrs = GetFileAttributesA(at.c_str());
        ExpectRestore(ed, kRestoreCaption, Restored((int)backups.size()).text, MB_ICONINFORMATION);
        for (const auto& b : backups)
            ExpectRestored(b.first);
        // Nothing else changed or added in the texture folder.
        std::map<std::string, std::string> after = FolderTree(textures);
        for (const auto& b : backups) {
            before[b.first] = after[b.first];
        }
        EXPECT_EQ(after, before);
        EXPECT_EQ(GetFileAttributesA(at.c_str()), attrs);
        EXPECT_EQ(FolderTree(elsewhere),
                  (std::map<std::string, std::string>{ { "KEEP.R8", "kept elsewhere" } }));
        SetFileAttributesA(at.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A read-only backup gives a read-only texture, as an overwriting copy would.
TEST_F(Restore, ReadOnlyBackupGivesReadOnlyTexture)
{
    Converted({ "CITY.R8", "URBAN.R8" });
    ASSERT_TRUE(SetFileAttributesA((backup + "\\CITY.R8").c_str(), FILE_ATTRIBUTE_READONLY));
    ExpectRestore(ed, kRestoreCaption, Restored((int)backups.size()).text, MB_ICONINFORMATION);
    for (const auto& b : backups)
        ExpectRestored(b.first);
    EXPECT_NE(GetFileAttributesA((textures + "\\CITY.R8").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(GetFileAttributesA((textures + "\\URBAN.R8").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(FileExists(textures + "\\Stedlite.tmp"));
    SetFileAttributesA((backup + "\\CITY.R8").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((textures + "\\CITY.R8").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Restore, NoStoredFolderIsAnError)
{
    std::string fs95Install = tmp / "FS95";
    Edition* fs95 = InstallEdition(EDITION_FS95, fs95Install);
    // Even a record whose own field names a folder: the stored one counts.
    CopyText(fs95->backupFolder, sizeof fs95->backupFolder, (fs95Install + "\\Texture").c_str());

    // No settings key at all.
    ExpectRestore(fs95, "No files found", "ERROR : No texture files were backed up to restore.",
                  MB_ICONERROR);
    ExpectRestore(ed, "No files found", "ERROR : No texture files were backed up to restore.",
                  MB_ICONERROR);
    // Only FS98 ever converted.
    Converted({ "CITY.R8" });
    ExpectRestore(fs95, "No files found", "ERROR : No texture files were backed up to restore.",
                  MB_ICONERROR);
    EXPECT_TRUE(ListFiles(fs95Install + "\\Texture").empty());
    std::string now;
    ASSERT_TRUE(ReadFileBytes(textures + "\\CITY.R8", &now));
    EXPECT_EQ(now, Remapped(backups["CITY.R8"]));
}

TEST_F(Restore, EveryR8FileIsCopiedAndNothingElse)
{
    Converted({ "CITY.R8" });
    // Files that never came from a conversion, and things that are not R8 files.
    backups["FOREIGN.R8"] = MakeTexture(1000, 7);
    backups["lower.r8"] = MakeTexture(65536, 8);
    ASSERT_TRUE(WriteFileBytes(backup + "\\FOREIGN.R8", backups["FOREIGN.R8"]));
    ASSERT_TRUE(WriteFileBytes(backup + "\\lower.r8", backups["lower.r8"]));
    ASSERT_TRUE(WriteFileBytes(backup + "\\README.TXT", "notes"));
    MakeDir(backup + "\\NOTES.R8.TXT");
    ExpectRestore(ed, kRestoreCaption, Restored((int)backups.size()).text, MB_ICONINFORMATION);
    for (const auto& b : backups)
        ExpectRestored(b.first);
    EXPECT_FALSE(FileExists(textures + "\\README.TXT"));
    EXPECT_FALSE(DirExists(textures + "\\NOTES.R8.TXT"));
}

// A folder, or a link to one, under a backup's name holds nothing to copy
// back: each is named, and the count never takes it for one copied.
TEST_F(Restore, AFolderOrFolderLinkUnderABackupsNameIsNamed)
{
    Converted({ "CITY.R8" });
    MakeDir(backup + "\\FOLDER.R8");
    MakeDir(tmp / "elsewhere");
    ASSERT_TRUE(WriteFileBytes(tmp / "elsewhere\\INSIDE.R8", MakeTexture(65536, 9)));
    ASSERT_TRUE(MakeLink(backup + "\\LINKED.R8", tmp / "elsewhere"));
    BoxCatcher catcher;
    RestoreAndShow(ed, owner);
    // The search lists names in the file system's order.
    std::vector<CaughtBox> boxes = catcher.boxes;
    ASSERT_EQ(boxes.size(), 3u) << ShowBoxes(boxes);
    if (boxes[0].text.find("LINKED") != std::string::npos)
        std::swap(boxes[0], boxes[1]);
    ExpectBoxes(
        boxes,
        { { kRestoreCaption,
            "ERROR : The backup FOLDER.R8 is a folder, not a file, so it was not restored.",
            MB_ICONERROR, NULL },
          { kRestoreCaption,
            "ERROR : The file LINKED.R8 is a link to another place, so it was not restored.",
            MB_ICONERROR, NULL },
          { kRestoreCaption,
            "Restore operation completed, but 2 of 3 files could not be copied back.",
            MB_ICONWARNING, NULL } },
        owner);
    ExpectRestored("CITY.R8");
    EXPECT_FALSE(FileExists(textures + "\\FOLDER.R8") || DirExists(textures + "\\FOLDER.R8"));
    EXPECT_FALSE(FileExists(textures + "\\LINKED.R8") || DirExists(textures + "\\LINKED.R8"));
}

TEST_F(Restore, StoredFolderGoneOrEmpty)
{
    Converted({});
    ExpectRestore(ed, kRestoreCaption, "Restore operation completed.", MB_ICONINFORMATION);
    // Gone is not empty: no success is claimed, and the folder is not made.
    RemoveTree(backup);
    ExpectRestore(ed, "Folder Error",
                  "ERROR : The backup folder " + backup +
                      " is not there, so nothing was restored. "
                      "After a fresh reinstall of the simulator, run the conversion once to start "
                      "afresh; otherwise see README.TXT.",
                  MB_ICONERROR);
    EXPECT_FALSE(DirExists(backup));
}

TEST_F(Restore, FailedCopiesAreCountedAndTheRestGoOn)
{
    Converted({ "A.R8", "B.R8", "C.R8", "D.R8" });
    // A folder in the way of one copy, another held without sharing.
    ASSERT_TRUE(DeleteFileA((textures + "\\B.R8").c_str()));
    MakeDir(textures + "\\B.R8");
    HANDLE locked = CreateFileA((textures + "\\C.R8").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                                0, NULL);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    ExpectRestore(ed, kRestoreCaption,
                  "Restore operation completed, but 2 of 4 files could not be copied back.",
                  MB_ICONWARNING);
    // With a texture an add-on replaced besides: counted apart, and kept.
    Converted({ "E.R8" });
    const std::string addOn = MakeTexture(65536, 99);
    ASSERT_TRUE(WriteFileBytes(textures + "\\E.R8", addOn));
    {
        BoxCatcher catcher;
        RestoreAndShow(ed, owner);
        ExpectBoxes(catcher.boxes,
                    { { kRestoreCaption,
                        "ERROR : The file E.R8 was changed after it was converted, so it was not "
                        "restored.",
                        MB_ICONERROR, NULL },
                      { kRestoreCaption,
                        "Restore operation completed, but 1 of 5 files had been changed since they "
                        "were converted, so they were left as they are, and 2 more could not be "
                        "copied back.",
                        MB_ICONWARNING, NULL } },
                    owner);
    }
    std::string replaced;
    EXPECT_TRUE(ReadFileBytes(textures + "\\E.R8", &replaced) && replaced == addOn);
    ASSERT_TRUE(WriteFileBytes(textures + "\\E.R8", Remapped(backups["E.R8"])));
    CloseHandle(locked);
    ExpectRestored("A.R8");
    ExpectRestored("D.R8");
    EXPECT_TRUE(DirExists(textures + "\\B.R8"));
    std::string now;
    EXPECT_TRUE(ReadFileBytes(textures + "\\C.R8", &now) && now == Remapped(backups["C.R8"]));
    // Once the obstacles are gone, a restore brings everything back.
    RemoveDirectoryA((textures + "\\B.R8").c_str());
    ExpectRestore(ed, kRestoreCaption, Restored((int)backups.size()).text, MB_ICONINFORMATION);
    for (const auto& b : backups)
        ExpectRestored(b.first);
}

// FS95's stored folder gone with the simulator moved: its backups may be in
// either of its two default folders (one letter apart). The first that
// holds R8 files is offered; Yes stores it and restores from it.
TEST_F(Restore, Fs95GoneFolderOffersTheDefaultThatHoldsBackups)
{
    struct Row {
        const char* what;
        std::vector<std::string> holding;  // default subfolders holding the backup
        std::string offered;
    };
    const Row rows[] = {
        { "only the other spelling holds backups", { "FlickBack" }, "FlickBack" },
        { "both do: the one a first opening makes now", { "FlickBack", "FlikBack" }, "FlikBack" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir place;
        const std::string gone = place / "Old\\Texture\\FlickBack";
        Edition* fs95 = InstallEdition(EDITION_FS95, place / "FS95");
        const std::string tex = place / "FS95\\Texture";
        const std::string original = MakeTexture(65536, 77);
        ASSERT_TRUE(WriteFileBytes(tex + "\\CITY.R8", Remapped(original)));
        for (const std::string& sub : row.holding) {
            MakeDir(tex + "\\" + sub);
            ASSERT_TRUE(WriteFileBytes(tex + "\\" + sub + "\\CITY.R8", original));
        }
        RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path95", gone, false);
        const std::string offered = tex + "\\" + row.offered;
        BoxCatcher catcher;
        catcher.onBox = [](HWND box, const CaughtBox& b) {
            if (b.icon == MB_ICONQUESTION)
                PostMessageA(box, WM_COMMAND, IDYES, 0);
        };
        RestoreAndShow(fs95, owner);
        ExpectBoxes(catcher.boxes,
                    { { "Backup Folder",
                        "The backup folder " + gone + " is not there, but " + offered +
                            " holds backups of this simulator's textures. Use that folder from "
                            "now on, and restore from it?",
                        MB_ICONQUESTION, NULL },
                      Restored(1) },
                    owner);
        std::string now;
        EXPECT_TRUE(ReadFileBytes(tex + "\\CITY.R8", &now) && now == original);
        char stored[FOLDER_CAP];
        ASSERT_TRUE(ReadStoredBackupFolder(fs95, stored, sizeof stored));
        EXPECT_EQ(std::string(stored), offered);
        EXPECT_FALSE(DirExists(gone));
    }
}

TEST_F(Restore, StoredFolderTooLongToSearch)
{
    // 299 characters fit the field, but not with "\*.r8" after them; 270 fit
    // with it, but are more than the system's file calls take.
    for (size_t length : { (size_t)FOLDER_CAP - 1, (size_t)270 }) {
        SCOPED_TRACE(length);
        std::string folder = tmp.path() + "\\";
        folder += std::string(length - folder.size(), 'f');
        RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", folder, false);
        ExpectRestore(
            ed, kRestoreCaption,
            "ERROR : The backup folder could not be searched, so no texture was restored.",
            MB_ICONERROR);
    }
}

// What stands at a texture's name decides: only a file a run may have
// written (its converted backup, or a start of that a run cut short) is
// replaced; any other is somebody's only copy and stays as it is.
TEST_F(Restore, OnlyWhatARunWroteIsReplaced)
{
    const std::string original = MakeTexture(65536, 70);
    const std::string converted = Remapped(original);
    const std::string longer = original + "tail of a longer texture";
    std::string addOn = MakeTexture(65536, 71);
    struct Case {
        const char* what;
        std::string backup;
        bool present;
        std::string texture;
        bool replaced;  // else untouched
        bool reported;  // said to be changed, and counted
    };
    const Case cases[] = {
        { "missing", original, false, "", true, false },
        { "the backup itself", original, true, original, false, false },
        { "its converted form", original, true, converted, true, false },
        { "a start of its converted form", original, true, converted.substr(0, 40000), true,
          false },
        { "an empty file", original, true, "", true, false },
        { "another file (an add-on)", original, true, addOn, false, true },
        { "a short file that is no start of it", original, true, addOn.substr(0, 100), false,
          true },
        { "a start of the backup itself", original, true, original.substr(0, 1000), false, true },
        { "its converted form and more", original, true, converted + "x", false, true },
        { "a long backup's converted first block", longer, true, Remapped(longer), true, false },
        { "a long backup itself", longer, true, longer, false, false },
        // Its tail is missing: not the backup, nor what a run writes.
        { "a long backup's first block alone", longer, true, original, false, true },
        { "a long backup with another end", longer, true, original + "tail of another texture!",
          false, true },
        { "a short backup itself", original.substr(0, 500), true, original.substr(0, 500), false,
          false },
        { "a short backup's remapped form", original.substr(0, 500), true,
          Remapped(original.substr(0, 500)), false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        // One texture converted as usual beside the one of the case.
        Converted({ "URBAN.R8" });
        backups["CITY.R8"] = c.backup;
        std::string kept = backup + "\\CITY.R8";
        std::string at = textures + "\\CITY.R8";
        ASSERT_TRUE(WriteFileBytes(kept, c.backup));
        SetChangedAt(kept, kBackupTime);
        ASSERT_TRUE(SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_READONLY));
        if (c.present) {
            ASSERT_TRUE(WriteFileBytes(at, c.texture));
            SetChangedAt(at, kTextureTime);
        }
        BoxCatcher catcher;
        RestoreAndShow(ed, owner);
        if (c.reported)
            ExpectBoxes(
                catcher.boxes,
                { { kRestoreCaption,
                    "ERROR : The file CITY.R8 was changed after it was converted, so it was not restored.",
                    MB_ICONERROR, NULL },
                  { kRestoreCaption,
                    "Restore operation completed, but 1 of 2 files had been changed since "
                    "they were converted, so they were left as they are.",
                    MB_ICONWARNING, NULL } },
                owner);
        else
            ExpectBoxes(catcher.boxes, { Restored(2) }, owner);
        ExpectRestored("URBAN.R8");
        std::string now;
        ASSERT_TRUE(ReadFileBytes(at, &now));
        DWORD attrs = GetFileAttributesA(at.c_str());
        if (c.replaced) {
            EXPECT_EQ(now, c.backup);
            EXPECT_EQ(ChangedAt(at), kBackupTime);
            EXPECT_NE(attrs & FILE_ATTRIBUTE_READONLY, 0u);
        } else {
            EXPECT_EQ(now, c.texture);
            EXPECT_EQ(ChangedAt(at), kTextureTime);
            EXPECT_EQ(attrs & FILE_ATTRIBUTE_READONLY, 0u);
        }
        // The backup is never changed, and the restore leaves nothing behind.
        std::string still;
        EXPECT_TRUE(ReadFileBytes(kept, &still) && still == c.backup);
        EXPECT_EQ(ChangedAt(kept), kBackupTime);
        EXPECT_EQ(ListFiles(textures), (std::vector<std::string>{ "CITY.R8", "URBAN.R8" }));
        EXPECT_EQ(FolderTree(textures).count("Stedlite.tmp\\"), 0u);
        SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesA(at.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// The simulator installed again elsewhere while the stored backup folder
// still names the old install's: the new install's own textures are kept,
// each one named, and only a texture it lacks is copied in.
TEST_F(Restore, AnotherInstallKeepsItsOwnTextures)
{
    Converted({ "CITY.R8", "URBAN.R8", "BURB.R8", "HIRISE.R8" });
    std::string second = tmp / "FS98 again";
    std::string secondTextures = second + "\\Texture";
    MakeDir(second);
    MakeDir(secondTextures);
    std::map<std::string, std::string> own;
    for (const char* n : { "BURB.R8", "CITY.R8", "URBAN.R8" }) {
        own[n] = MakeTexture(65536, 90 + (unsigned)own.size());
        ASSERT_TRUE(WriteFileBytes(secondTextures + "\\" + n, own[n]));
    }
    CopyText(ed->installFolder, sizeof ed->installFolder, second.c_str());
    BoxCatcher catcher;
    RestoreAndShow(ed, owner);
    // In the order the backup folder lists them.
    std::vector<CaughtBox> want;
    for (const std::string& n : InListingOrder())
        if (own.count(n))
            want.push_back({ kRestoreCaption,
                             "ERROR : The file " + n +
                                 " was changed after it was converted, so it was not restored.",
                             MB_ICONERROR, NULL });
    want.push_back({ kRestoreCaption,
                     "Restore operation completed, but 3 of 4 files had been changed since they "
                     "were converted, so they were left as they are.",
                     MB_ICONWARNING, NULL });
    ExpectBoxes(catcher.boxes, want, owner);
    for (const auto& o : own) {
        std::string now;
        EXPECT_TRUE(ReadFileBytes(secondTextures + "\\" + o.first, &now) && now == o.second)
            << o.first;
    }
    std::string copied;
    EXPECT_TRUE(ReadFileBytes(secondTextures + "\\HIRISE.R8", &copied) &&
                copied == backups["HIRISE.R8"]);
    // The first install is as the run left it.
    for (const auto& b : backups) {
        std::string now;
        EXPECT_TRUE(ReadFileBytes(textures + "\\" + b.first, &now) && now == Remapped(b.second));
    }
}

// Names that carry path parts (a Linux disk can hold them, and Wine lists
// them as they are) and device names, whose read may never return, are
// refused by name before any open; nothing outside is written.
TEST_F(Restore, NamesWithPathPartsOrOfDevicesAreRefused)
{
    Converted({ "CITY.R8" });
    const char* const names[] = { "..\\..\\VICTIM.R8", "C:VICTIM.R8", "aux.r8", "COM1.R8",
                                  "Nul.txt.r8" };
    for (const char* n : names)
        ASSERT_TRUE(PlantFile(backup, n, MakeTexture(65536, 80))) << n;
    BoxCatcher catcher;
    RestoreAndShow(ed, owner);
    // The first three in boxes of their own; the final box names all five.
    std::vector<CaughtBox> want;
    std::vector<std::string> refused;
    for (const std::string& n : InListingOrder())
        if (n != "CITY.R8")
            refused.push_back(n);
    ASSERT_EQ(refused.size(), 5u) << "Wine lists the names as they are";
    for (size_t i = 0; i < 3; ++i)
        want.push_back({ kRestoreCaption,
                         "ERROR : The file " + refused[i] + " could not be opened.", MB_ICONERROR,
                         NULL });
    want.push_back(
        NamingAll({ kRestoreCaption,
                    "Restore operation completed, but 5 of 6 files could not be copied back.",
                    MB_ICONWARNING, NULL },
                  "Not copied back", refused));
    ExpectBoxes(catcher.boxes, want, owner);
    ExpectRestored("CITY.R8");
    EXPECT_FALSE(FileExists(tmp / "VICTIM.R8"));
    EXPECT_EQ(ListFiles(textures), std::vector<std::string>{ "CITY.R8" });
    EXPECT_TRUE(ListFiles(tmp.path()).empty());
    for (const char* n : names)
        EXPECT_TRUE(PlantedGone(backup, n)) << n;
}

// Outcomes gathered as a job reports them, and a progress that asks the job
// to stop once `stopAt` files are done (never when negative).
struct Gathering {
    std::vector<Outcome> outcomes;
    int stopAt = -1;

    Reporter Make()
    {
        Reporter r = {};
        r.ctx = this;
        r.report = [](void* ctx, const Outcome* o) { ((Gathering*)ctx)->outcomes.push_back(*o); };
        r.progress = [](void* ctx, int done, int) {
            Gathering* g = (Gathering*)ctx;
            return g->stopAt < 0 || done < g->stopAt;
        };
        return r;
    }
};

// A restore stopped after four of six backups, two of those four failing:
// the box counts only the two copied back, never the ones that failed.
TEST_F(Restore, AStoppedRestoreCountsOnlyWhatWasCopiedBack)
{
    Converted({ "A.R8", "B.R8", "C.R8", "D.R8", "E.R8", "F.R8" });
    std::vector<std::string> order = InListingOrder();
    ASSERT_EQ(order.size(), 6u);
    // A folder in the way of the first and the third copy.
    for (int i : { 0, 2 }) {
        ASSERT_TRUE(DeleteFileA((textures + "\\" + order[i]).c_str()));
        MakeDir(textures + "\\" + order[i]);
    }
    Gathering g;
    g.stopAt = 4;
    Reporter rep = g.Make();
    RestoreFlicker(ed, &rep);
    ASSERT_FALSE(g.outcomes.empty());
    const Outcome& end = g.outcomes.back();
    EXPECT_EQ(end.message, (unsigned)IDS_RESTORE_STOPPED);
    EXPECT_EQ(end.counts[0], 2) << "copied back";
    EXPECT_EQ(end.counts[1], 6) << "of";
    EXPECT_EQ(end.counts[2], 2) << "not started";
    ExpectRestored(order[1]);
    ExpectRestored(order[3]);
    for (int i : { 4, 5 }) {
        std::string now;
        EXPECT_TRUE(ReadFileBytes(textures + "\\" + order[i], &now) &&
                    now == Remapped(backups[order[i]]))
            << order[i] << " was touched after the stop";
    }
}

// Stands in for a debugger breaking on the program's CreateFileA: the test
// exe's import of it is pointed at Intercept, which, at the second opening
// by name of one backup within a restore (the restore opens each backup
// once, and reads it through that handle), takes that backup's name away
// and puts an outsider's file there, as another program would while the
// name is free. Written against the restore of today, whose files are
// opened through CreateFileA.
typedef HANDLE(WINAPI* CreateFileAProc)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                        HANDLE);

struct Swapper {
    CreateFileAProc real = NULL;
    CreateFileAProc* slot = NULL;
    std::string watched, aside, outsider;
    int opened = 0;
    bool swapped = false;
    bool inside = false;
};
Swapper g_swap;

HANDLE WINAPI Intercept(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                        DWORD disposition, DWORD flags, HANDLE tmpl)
{
    if (!g_swap.inside && path != NULL && lstrcmpiA(path, g_swap.watched.c_str()) == 0 &&
        ++g_swap.opened == 2) {
        g_swap.inside = true;
        // Only a name nobody holds can be taken: the move fails while the
        // restore still has the backup open.
        if (MoveFileA(g_swap.watched.c_str(), g_swap.aside.c_str()))
            g_swap.swapped = WriteFileBytes(g_swap.watched, g_swap.outsider);
        g_swap.inside = false;
    }
    return g_swap.real(path, access, share, sa, disposition, flags, tmpl);
}

// The exe's import slot of `dll`'s `name`, or NULL.
void** ImportSlot(const char* dll, const char* name)
{
    BYTE* base = (BYTE*)GetModuleHandleA(NULL);
    IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    FARPROC target = GetProcAddress(GetModuleHandleA(dll), name);
    for (IMAGE_IMPORT_DESCRIPTOR* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress);
         d->Name != 0; ++d) {
        if (lstrcmpiA((const char*)(base + d->Name), dll) != 0)
            continue;
        for (IMAGE_THUNK_DATA* t = (IMAGE_THUNK_DATA*)(base + d->FirstThunk); t->u1.Function; ++t)
            if ((FARPROC)t->u1.Function == target)
                return (void**)&t->u1.Function;
    }
    return NULL;
}

void PointImport(void** slot, void* to)
{
    DWORD was = 0;
    ASSERT_TRUE(VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was));
    *slot = to;
    VirtualProtect(slot, sizeof *slot, was, &was);
}

// The backup is checked and read through one handle: a name swapped once
// the restore has looked at it never hands the restore the outsider's
// bytes.
TEST_F(Restore, ABackupSwappedAfterItsCheckIsNeverRead)
{
    Converted({ "CITY.R8", "URBAN.R8" });
    // Missing, so that whatever is read as its backup is copied there.
    ASSERT_TRUE(DeleteFileA((textures + "\\CITY.R8").c_str()));
    void** slot = ImportSlot("kernel32.dll", "CreateFileA");
    ASSERT_NE(slot, (void**)NULL) << "the exe imports CreateFileA from kernel32.dll";
    g_swap = Swapper();
    g_swap.real = (CreateFileAProc)*slot;
    g_swap.watched = backup + "\\CITY.R8";
    g_swap.aside = tmp / "CITY.aside";
    g_swap.outsider = MakeTexture(65536, 99);
    PointImport(slot, (void*)Intercept);
    BoxCatcher catcher;
    RestoreAndShow(ed, owner);
    PointImport(slot, (void*)g_swap.real);
    EXPECT_FALSE(g_swap.swapped) << "the backup's name was taken mid-restore";
    std::string now;
    ASSERT_TRUE(ReadFileBytes(textures + "\\CITY.R8", &now));
    EXPECT_TRUE(now != g_swap.outsider) << "the outsider's bytes were restored";
    EXPECT_TRUE(now == backups["CITY.R8"]);
    ExpectRestored("URBAN.R8");
    ExpectBoxes(catcher.boxes, { Restored(2) }, owner);
}

}  // namespace
