#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../../textures/editions.h"
#include "../../textures/backup.h"
#include "../../textures/wintext.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

// The stored text, and whether the stored byte count is the path's length.
// Wine may add the terminator of a strlen write itself (one byte more, a zero).
void ExpectStored(const char* value, const std::string& path)
{
    DWORD type = 0;
    std::string raw;
    ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, value, &type, &raw)) << value;
    EXPECT_EQ(type, (DWORD)REG_SZ);
    bool exact = raw == path;
    bool wineTerminated = raw == path + std::string(1, '\0');
    EXPECT_TRUE(exact || wineTerminated)
        << "stored " << raw.size() << " bytes for " << path.size() << " characters";
}

std::string KeyClass()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_USERS, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char cls[64] = "";
    DWORD len = sizeof cls;
    RegQueryInfoKeyA(key, cls, &len, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
    RegCloseKey(key);
    return cls;
}

bool ValueExists(const char* value)
{
    return RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, value, NULL, NULL);
}

class BackupFolder : public ::testing::Test {
protected:
    RegistrySandbox sandbox;
    TempDir tmp;

    Edition* Install(EditionId id, const std::string& folderName)
    {
        return InstallEdition(id, tmp / folderName);
    }
    void SetUp() override { ResetEditions(); }
};

struct FirstUse {
    const char* what;
    EditionId edition;
    bool fs98First;  // FS98 established beforehand (key present)
    const char* sub;
    const char* value;
    const char* keyClass;  // the class of the key, given by whoever made it
};

const FirstUse kFirstUses[] = {
    { "FS98, no key", EDITION_FS98, false, "\\Texture\\FlikBack", "Path", "Path" },
    { "FS95, no key", EDITION_FS95, false, "\\Texture\\FlickBack", "Path95", "Path95" },
    { "FS95 after FS98", EDITION_FS95, true, "\\Texture\\FlikBack", "Path95", "Path" },
};

TEST_F(BackupFolder, FirstUseCreatesTheDefaultAndStoresIt)
{
    for (const FirstUse& c : kFirstUses) {
        SCOPED_TRACE(c.what);
        RegistrySandbox::DeleteTree(HKEY_USERS, ".Default");
        ResetEditions();
        std::string fs98Path;
        if (c.fs98First) {
            Edition* fs98 = Install(EDITION_FS98, "FS98");
            EstablishBackupFolder(fs98);
            fs98Path = fs98->backupFolder;
            ASSERT_EQ(fs98Path, tmp / "FS98\\Texture\\FlikBack");
        }
        Edition* ed = Install(c.edition, c.edition == EDITION_FS98 ? "FS98" : "FS95");
        const std::string want = std::string(ed->installFolder) + c.sub;
        EXPECT_FALSE(DirExists(want));
        EstablishBackupFolder(ed);
        EXPECT_EQ(std::string(ed->backupFolder), want);
        EXPECT_TRUE(DirExists(want));
        ExpectStored(c.value, want);
        EXPECT_EQ(KeyClass(), c.keyClass);
        if (c.fs98First)
            ExpectStored("Path", fs98Path);
        else
            EXPECT_FALSE(ValueExists(c.edition == EDITION_FS98 ? "Path95" : "Path"));

        char read[FOLDER_CAP];
        EXPECT_TRUE(ReadStoredBackupFolder(ed, read, sizeof read));
        EXPECT_EQ(std::string(read), want);
    }
}

TEST_F(BackupFolder, StoredFolderIsUsedUnchangedAndNotCreated)
{
    Edition* ed = Install(EDITION_FS98, "FS98");
    EstablishBackupFolder(ed);
    const std::string first = ed->backupFolder;
    // The folder is deleted and the simulator moved: the stored path stays.
    RemoveTree(first);
    Install(EDITION_FS98, "Moved");
    ed->backupFolder[0] = '\0';
    EstablishBackupFolder(ed);
    EXPECT_EQ(std::string(ed->backupFolder), first);
    EXPECT_FALSE(DirExists(first));
    EXPECT_FALSE(DirExists(tmp / "Moved\\Texture\\FlikBack"));
    ExpectStored("Path", first);
}

TEST_F(BackupFolder, StoredTextWithOrWithoutTerminator)
{
    Edition* ed = Install(EDITION_FS95, "FS95");
    const std::string stored = "D:\\Somewhere\\Backups";
    for (bool terminator : { true, false }) {
        SCOPED_TRACE(terminator ? "with terminator" : "without terminator");
        RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path95", stored, terminator);
        if (!terminator) {
            // The fixture really has no terminator, as this program writes it.
            std::string raw;
            ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path95", NULL, &raw));
            ASSERT_EQ(raw, stored);
        }
        ed->backupFolder[0] = 'x';
        EstablishBackupFolder(ed);
        EXPECT_EQ(std::string(ed->backupFolder), stored);
        char read[FOLDER_CAP];
        EXPECT_TRUE(ReadStoredBackupFolder(ed, read, sizeof read));
        EXPECT_EQ(std::string(read), stored);
        // Also straight through the registry API, as other readers do.
        HKEY key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, kSettingsKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        char direct[FOLDER_CAP];
        EXPECT_TRUE(ReadRegText(key, "Path95", direct, sizeof direct));
        RegCloseKey(key);
        EXPECT_EQ(std::string(direct), stored);
    }
}

// A value that is there but unusable may point at the user's backups: it is
// neither replaced nor cut, and no folder is made.
TEST_F(BackupFolder, UnusableStoredValueIsLeftAlone)
{
    const std::string fits(FOLDER_CAP - 1, 'a');
    const std::string fills(FOLDER_CAP, 'b');
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        bool terminator;
    };
    const Case cases[] = {
        { "fills the whole field, no terminator", REG_SZ, fills, false },
        { "longer than the field", REG_SZ, fills + "ccc", true },
        { "empty", REG_SZ, "", true },
        { "expandable string", REG_EXPAND_SZ, "C:\\Backups", true },
        { "binary", REG_BINARY, "C:\\Backups", false },
    };
    Edition* ed = Install(EDITION_FS98, "FS98");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.type == REG_SZ && !c.terminator) {
            RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", c.data, false);
        } else {
            DWORD size = (DWORD)c.data.size() + (c.terminator ? 1 : 0);
            RegistrySandbox::SetRaw(HKEY_USERS, kSettingsKey, "Path", c.type, c.data.c_str(), size);
        }
        std::string before;
        DWORD typeBefore = 0;
        ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path", &typeBefore,
                                            &before));
        EstablishBackupFolder(ed);
        EXPECT_EQ(std::string(ed->backupFolder), "");
        EXPECT_FALSE(DirExists(tmp / "FS98\\Texture\\FlikBack"));
        std::string after;
        DWORD typeAfter = 0;
        ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path", &typeAfter, &after));
        EXPECT_EQ(after, before);
        EXPECT_EQ(typeAfter, typeBefore);
        char read[FOLDER_CAP] = "x";
        EXPECT_FALSE(ReadStoredBackupFolder(ed, read, sizeof read));
        EXPECT_EQ(read[0], '\0');
    }
    // The longest text that fits is taken whole.
    RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", fits, false);
    EstablishBackupFolder(ed);
    EXPECT_EQ(std::string(ed->backupFolder), fits);
}

TEST_F(BackupFolder, DefaultThatDoesNotFitIsRefused)
{
    Edition* ed = GetEdition(EDITION_FS98);
    // 300 - 1 - 17 ("\Texture\FlikBack") = 282 characters fit exactly.
    for (size_t len : { (size_t)283, (size_t)282 }) {
        SCOPED_TRACE(len);
        RegistrySandbox::DeleteTree(HKEY_USERS, ".Default");
        // Under the scratch folder, so nothing is ever made elsewhere.
        std::string install = tmp.path() + "\\";
        install += std::string(len - install.size(), 'i');
        ASSERT_TRUE(CopyText(ed->installFolder, sizeof ed->installFolder, install.c_str()));
        EstablishBackupFolder(ed);
        if (len == 283) {
            EXPECT_EQ(std::string(ed->backupFolder), "");
        } else {
            // Used whole; a folder that long is never made, so never stored.
            EXPECT_EQ(std::string(ed->backupFolder), install + "\\Texture\\FlikBack");
        }
        EXPECT_FALSE(ValueExists("Path"));
    }
}

// A default that is still not there after the attempt to make it is used for
// that dialog only, so that the next opening, once the install folder was put
// right, makes and stores the right one.
TEST_F(BackupFolder, ADefaultThatIsNotThereIsUsedButNotStored)
{
    enum Obstacle { NO_INSTALL, LINKED_TEXTURE, FILE_IN_THE_WAY };
    struct Case {
        const char* what;
        Obstacle obstacle;
        const char* fixedName;  // the install folder put right afterwards
    };
    const Case cases[] = {
        { "no install folder there", NO_INSTALL, "Fixed" },
        { "a texture folder that is a link", LINKED_TEXTURE, "FixedLink" },
        // A file is there, but it is no folder to keep backups in.
        { "a file at the backup folder's name", FILE_IN_THE_WAY, "FixedFile" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistrySandbox::DeleteTree(HKEY_USERS, ".Default");
        ResetEditions();
        Edition* ed = GetEdition(EDITION_FS98);
        const std::string bad = tmp / c.fixedName + "Before";
        const std::string elsewhere = tmp / "Elsewhere";
        if (c.obstacle == LINKED_TEXTURE) {
            MakeDir(bad);
            MakeDir(elsewhere);
            ASSERT_TRUE(MakeLink(bad + "\\Texture", elsewhere));
        } else if (c.obstacle == FILE_IN_THE_WAY) {
            MakeDir(bad);
            MakeDir(bad + "\\Texture");
            ASSERT_TRUE(WriteFileBytes(bad + "\\Texture\\FlikBack", "a file"));
        }
        ASSERT_TRUE(CopyText(ed->installFolder, sizeof ed->installFolder, bad.c_str()));
        for (int opening = 0; opening < 2; ++opening) {
            EstablishBackupFolder(ed);
            EXPECT_EQ(std::string(ed->backupFolder), bad + "\\Texture\\FlikBack");
            EXPECT_FALSE(ValueExists("Path"));
        }
        EXPECT_FALSE(DirExists(elsewhere + "\\FlikBack"));
        if (c.obstacle == FILE_IN_THE_WAY) {
            std::string still;
            EXPECT_TRUE(ReadFileBytes(bad + "\\Texture\\FlikBack", &still) && still == "a file");
        }
        char read[FOLDER_CAP] = "x";
        EXPECT_FALSE(ReadStoredBackupFolder(ed, read, sizeof read));

        // The install folder put right: its own default, made and stored.
        Edition* fixed = Install(EDITION_FS98, c.fixedName);
        EstablishBackupFolder(fixed);
        const std::string want = std::string(fixed->installFolder) + "\\Texture\\FlikBack";
        EXPECT_EQ(std::string(fixed->backupFolder), want);
        EXPECT_TRUE(DirExists(want));
        ExpectStored("Path", want);
    }
}

TEST_F(BackupFolder, NothingStoredMeansNoFolderToRead)
{
    Edition* fs95 = Install(EDITION_FS95, "FS95");
    char read[FOLDER_CAP] = "x";
    EXPECT_FALSE(ReadStoredBackupFolder(fs95, read, sizeof read));
    EXPECT_EQ(read[0], '\0');
    RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", "C:\\FS98\\Texture\\FlikBack");
    EXPECT_FALSE(ReadStoredBackupFolder(fs95, read, sizeof read));
    // Reading makes nothing.
    EXPECT_FALSE(ValueExists("Path95"));
    EXPECT_FALSE(DirExists(tmp / "FS95\\Texture\\FlickBack"));
}

}  // namespace
