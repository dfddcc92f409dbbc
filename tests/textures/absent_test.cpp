// A simulator that was not found has no install folder, and a run or a
// restore of it does nothing at all: no outcome, no step, no file touched.
// Paths made from no folder would name the current drive's "\Texture",
// which is made here to hold what a run or a restore would work on.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../../textures/convert.h"
#include "../../textures/editions.h"
#include "../../textures/outcome.h"
#include "../../textures/restore.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

// Every call a job makes to its reporter, counted.
struct Calls {
    int reports = 0, steps = 0, progress = 0, asks = 0;
};

Reporter Counting(Calls* calls)
{
    Reporter r = {};
    r.ctx = calls;
    r.report = [](void* c, const Outcome*) { ++((Calls*)c)->reports; };
    r.step = [](void* c, int, bool) { ++((Calls*)c)->steps; };
    r.progress = [](void* c, int, int) {
        ++((Calls*)c)->progress;
        return true;
    };
    r.ask = [](void* c, const Outcome*) {
        ++((Calls*)c)->asks;
        return true;
    };
    return r;
}

// The current drive's "\Texture" with a texture in it, and a stored backup
// folder holding that texture's original; the current folder on the same
// drive. All of it removed again at the end.
struct DriveTexture {
    TempDir tmp;
    std::string root, backup;
    char saved[MAX_PATH] = {};
    DriveTexture()
    {
        GetCurrentDirectoryA(sizeof saved, saved);
        EXPECT_TRUE(SetCurrentDirectoryA(tmp.path().c_str()));
        char full[MAX_PATH];
        GetFullPathNameA("\\Texture", sizeof full, full, NULL);
        root = full;
        EXPECT_FALSE(DirExists(root)) << root << " was there before the test";
        MakeDir(root);
        WriteFileBytes(root + "\\CITY.R8", MakeTexture(kTextureSize, 1));
        backup = tmp / "Kept";
        MakeDir(backup);
        WriteFileBytes(backup + "\\CITY.R8", MakeTexture(kTextureSize, 2));
        WriteFileBytes(backup + "\\BURB.R8", MakeTexture(kTextureSize, 3));
    }
    ~DriveTexture()
    {
        SetCurrentDirectoryA(saved);
        RemoveTree(root);
    }
};

TEST(NotFound, ARunAndARestoreWithoutAnInstallFolderDoNothing)
{
    for (EditionId id : { EDITION_FS98, EDITION_FS95 }) {
        for (bool restore : { false, true }) {
            SCOPED_TRACE(std::string(id == EDITION_FS98 ? "FS98 " : "FS95 ") +
                         (restore ? "restore" : "run"));
            RegistrySandbox sandbox;
            DriveTexture drive;
            ResetEditions();
            Edition* ed = GetEdition(id);
            ASSERT_STREQ(ed->installFolder, "");
            // A backup folder on record, as a run of an earlier install left it.
            RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, ed->traits->settingsValue,
                                       drive.backup);
            CopyText(ed->backupFolder, sizeof ed->backupFolder, drive.backup.c_str());
            const std::map<std::string, std::string> texture = FolderTree(drive.root);
            const std::map<std::string, std::string> kept = FolderTree(drive.backup);

            Calls calls;
            Reporter rep = Counting(&calls);
            if (restore) {
                RestoreFlicker(ed, &rep);
            } else {
                const char* names[] = { "CITY.R8", "BURB.R8" };
                RunConversion(ed, names, 2, &rep);
            }
            EXPECT_EQ(calls.reports, 0);
            EXPECT_EQ(calls.steps, 0);
            EXPECT_EQ(calls.progress, 0);
            EXPECT_EQ(calls.asks, 0);
            EXPECT_TRUE(FolderTree(drive.root) == texture) << "the drive's \\Texture was changed";
            EXPECT_TRUE(FolderTree(drive.backup) == kept) << "the backup folder was changed";
            char folder[FOLDER_CAP];
            EXPECT_FALSE(TextureFolder(ed, folder));
            EXPECT_STREQ(folder, "");
        }
    }
}

}  // namespace
