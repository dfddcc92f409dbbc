// Bad input in every fixed-size field, through the program's own code:
// registry values of every awkward length and type for the install folders
// (read by the real main window) and the stored backup folders, texture names
// around the 32-byte name field, and install and backup folders so long that
// the composed paths reach the 300-byte path field. Each input must be taken
// at full length or refused, never cut and never written past its field.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../app/app.h"
#include "../../resources/resource.h"
#include "../../textures/backup.h"
#include "../../textures/editions.h"
#include "../../textures/wintext.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

const char kName[] = "LONGTEX.R8";
const size_t kCanary = 64;

// One line per input class, so the test log shows what was tried.
void Tried(const std::string& line)
{
    printf("[tried] %s\n", line.c_str());
    fflush(stdout);
}

// n characters that start like a folder and carry bytes >= 0x80 (all of
// them defined in the Western code page the prefix uses).
std::string FolderText(size_t n)
{
    static const char kHigh[] = "\xC0\xE9\xFC\x80\x9F\xFF\xA0\xD8";
    std::string s = "C:\\";
    for (size_t i = 0; s.size() < n; ++i)
        s += (i % 3 == 2) ? kHigh[(i / 3) % 8] : (char)('a' + i % 26);
    return s.substr(0, n);
}

struct ValueCase {
    std::string label;
    DWORD type;
    std::string data;  // the stored bytes
    bool accepted;     // by the reader
    std::string text;  // the field's text when accepted
    // Taken by detection as an install folder: accepted, and absolute.
    bool detected = false;
};

std::vector<ValueCase> ValueCases()
{
    std::vector<ValueCase> cases;
    for (size_t n : { 0, 1, 2, 298, 299, 300, 301, 4000 }) {
        for (bool zero : { true, false }) {
            std::string text = FolderText(n);
            // Only 1 to 299 characters leave room for the terminator; "C"
            // is no absolute folder, "C:" the shortest one.
            bool ok = n >= 1 && n <= 299;
            cases.push_back({ "REG_SZ " + std::to_string(n) + " chars " +
                                  (zero ? "with" : "without") + " terminator",
                              REG_SZ, zero ? text + std::string(1, '\0') : text, ok, ok ? text : "",
                              ok && n >= 2 });
        }
    }
    std::string folder = "C:\\FS98";
    cases.push_back({ "REG_SZ text, zero, junk within the field", REG_SZ,
                      folder + std::string(1, '\0') + std::string(200, 'J'), true, folder, true });
    // The data does not fit the field, whatever its first zero says: refused.
    cases.push_back({ "REG_SZ text, zero, junk to 4000 bytes", REG_SZ,
                      folder + std::string(1, '\0') + std::string(3992, 'J'), false, "" });
    cases.push_back({ "REG_SZ only a zero", REG_SZ, std::string(1, '\0'), false, "" });
    cases.push_back({ "REG_SZ all high bytes after the drive", REG_SZ,
                      "C:\\" + std::string(117, '\xE9'), true, "C:\\" + std::string(117, '\xE9'),
                      true });
    // Read whole, but no absolute folder.
    cases.push_back({ "REG_SZ all high bytes", REG_SZ, std::string(120, '\xE9'), true,
                      std::string(120, '\xE9') });
    cases.push_back({ "REG_DWORD spelling C:\\", REG_DWORD, std::string("C:\\\0", 4), false, "" });
    cases.push_back({ "REG_BINARY folder text with zero", REG_BINARY, folder + std::string(1, '\0'),
                      false, "" });
    cases.push_back({ "REG_BINARY folder text without zero", REG_BINARY, folder, false, "" });
    cases.push_back({ "REG_BINARY 4000 bytes", REG_BINARY, std::string(4000, '\x90'), false, "" });
    return cases;
}

// Stores the case's bytes exactly: the byte after them is not a zero, so
// nothing adds a terminator the case does not have.
void Store(HKEY root, const std::string& subkey, const char* name, const ValueCase& c)
{
    std::string buf = c.data + "Z";
    RegistrySandbox::SetRaw(root, subkey, name, c.type, buf.data(), (DWORD)c.data.size());
}

// The field under test, and what follows it in the record: the fields are
// adjacent, so a write past one lands in the next.
enum Field { kInstallFolder, kBackupFolder };

// Fills every byte of both records after the field under test, up to
// kCanary bytes into the texture block, so that a write past it shows.
void PlantCanaries(Field field)
{
    for (EditionId id : { EDITION_FS98, EDITION_FS95 }) {
        Edition* ed = GetEdition(id);
        if (field == kInstallFolder)
            memset(ed->backupFolder, 'K', sizeof ed->backupFolder);
        memset(ed->texture, 0xA5, kCanary);
    }
}

void ExpectCanaries(const Edition* ed, Field field, const std::string& label)
{
    if (field == kInstallFolder) {
        EXPECT_EQ(std::string(ed->backupFolder, sizeof ed->backupFolder),
                  std::string(sizeof ed->backupFolder, 'K'))
            << label << ": the field after the install folder was written";
    }
    EXPECT_EQ(std::string((const char*)ed->texture, kCanary), std::string(kCanary, '\xA5'))
        << label << ": the texture block after the backup folder was written";
}

// What the test expects of each edition, written out apart from the
// program's own traits.
struct EditionNames {
    EditionId id;
    const char* detectKey;
    const char* detectValue;
    const char* settingsValue;
    const char* defaultSub;  // when there is no settings key yet
};
const EditionNames kEditions[] = {
    { EDITION_FS98, kFs98Key, "Path", "Path", "\\Texture\\FlikBack" },
    { EDITION_FS95, kFs95Key, "InstallDir", "Path95", "\\Texture\\FlickBack" },
};

bool Enabled(HWND wnd, int id)
{
    return IsWindowEnabled(GetDlgItem(wnd, id)) != FALSE;
}

TEST(RobustFields, DetectionValuesThroughTheMainWindow)
{
    HINSTANCE inst = GetModuleHandleA(NULL);
    RegisterMainClass(inst);  // a second registration in this process is refused, harmlessly
    for (const ValueCase& c : ValueCases()) {
        SCOPED_TRACE(c.label);
        RegistrySandbox sandbox;
        BoxCatcher boxes;
        for (const EditionNames& e : kEditions)
            Store(HKEY_LOCAL_MACHINE, e.detectKey, e.detectValue, c);
        ResetEditions();
        PlantCanaries(kInstallFolder);
        HWND wnd = CreateMainWindow(inst);
        ASSERT_NE(wnd, (HWND)NULL);

        for (const EditionNames& e : kEditions) {
            Edition* ed = GetEdition(e.id);
            std::string who = std::string(e.detectValue) + " " + c.label;
            EXPECT_EQ(ed->present, c.detected) << who;
            EXPECT_EQ(std::string(ed->installFolder), c.detected ? c.text : "") << who;
            // The window's creation clears the first byte of each folder
            // itself, before detection; the rest is still the canary.
            EXPECT_EQ(ed->backupFolder[0], '\0') << who;
            ed->backupFolder[0] = 'K';
            ExpectCanaries(ed, kInstallFolder, who);
        }
        EXPECT_EQ(Enabled(wnd, IDC_REMOVE_FS98), c.detected);
        EXPECT_EQ(Enabled(wnd, IDC_RESTORE_FS98), c.detected);
        EXPECT_EQ(Enabled(wnd, IDC_REMOVE_FS95), c.detected);
        EXPECT_EQ(Enabled(wnd, IDC_RESTORE_FS95), c.detected);
        EXPECT_TRUE(boxes.boxes.empty()) << "detection failures are silent";
        DestroyWindow(wnd);
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        }

        // The reader detection uses, into the same field, with every byte
        // after it planted: a one-byte overrun (a stray terminator) lands
        // where the window's own clearing would hide it.
        for (const EditionNames& e : kEditions) {
            std::string who = std::string(e.detectValue) + " " + c.label + ", read directly";
            ResetEditions();
            PlantCanaries(kInstallFolder);
            Edition* ed = GetEdition(e.id);
            HKEY key;
            ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, e.detectKey, 0, KEY_READ, &key),
                      ERROR_SUCCESS);
            bool read = ReadRegText(key, e.detectValue, ed->installFolder,
                                    sizeof ed->installFolder);
            RegCloseKey(key);
            EXPECT_EQ(read, c.accepted) << who;
            EXPECT_EQ(std::string(ed->installFolder), c.text) << who;
            ExpectCanaries(ed, kInstallFolder, who);
        }
        Tried("detection Path/InstallDir " + c.label + " -> " +
              (c.detected   ? "accepted in full"
               : c.accepted ? "read in full, no absolute folder: not found"
                            : "refused"));
    }
}

TEST(RobustFields, StoredBackupFolders)
{
    for (const ValueCase& c : ValueCases()) {
        for (const EditionNames& e : kEditions) {
            RegistrySandbox sandbox;
            TempDir tmp;
            ResetEditions();
            PlantCanaries(kBackupFolder);
            const char* value = e.settingsValue;
            std::string who = std::string(value) + " " + c.label;
            SCOPED_TRACE(who);
            std::string install = tmp / "SIM";
            Edition* ed = InstallEdition(e.id, install);
            Store(HKEY_USERS, kSettingsKey, value, c);
            DWORD typeBefore = 0;
            std::string before;
            ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, value, &typeBefore,
                                                &before));

            EstablishBackupFolder(ed);
            EXPECT_EQ(std::string(ed->backupFolder), c.text);
            EXPECT_EQ(std::string(ed->installFolder), install);
            ExpectCanaries(ed, kBackupFolder, who);
            // A present value is the user's: never replaced, even when unusable.
            DWORD typeAfter = 0;
            std::string after;
            ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, value, &typeAfter,
                                                &after));
            EXPECT_EQ(typeAfter, typeBefore);
            EXPECT_EQ(after, before);
            EXPECT_FALSE(DirExists(install + "\\Texture\\FlikBack"));
            EXPECT_FALSE(DirExists(install + "\\Texture\\FlickBack"));

            // The reader, into a field with guard bytes right after it.
            char field[FOLDER_CAP + 16];
            memset(field, 'G', sizeof field);
            bool read = ReadStoredBackupFolder(ed, field, FOLDER_CAP);
            EXPECT_EQ(read, c.accepted);
            EXPECT_EQ(std::string(field), c.text);
            EXPECT_EQ(std::string(field + FOLDER_CAP, 16), std::string(16, 'G'));
            Tried("stored backup folder " + who + " -> " +
                  (c.accepted ? "used in full" : "refused, left as stored, nothing created"));
        }
    }
}

// The default backup folder composed from a long install folder: a default
// that fits is used, and stored in full once it exists; one that does not fit
// is refused and nothing is stored. The system makes no folder of 260
// characters or more through the ANSI calls, so such a default is used for
// the dialog only.
TEST(RobustFields, DefaultBackupFolderAroundThePathField)
{
    for (const EditionNames& e : kEditions) {
        for (size_t length : { 259, 299, 300, 301 }) {
            RegistrySandbox sandbox;
            TempDir tmp;
            ResetEditions();
            PlantCanaries(kBackupFolder);
            Edition* ed = GetEdition(e.id);
            // No settings key: the subfolder chosen for that case.
            std::string sub = e.defaultSub;
            // Under a folder that does not exist, so nothing is made on disk,
            // but for the one default the system can make.
            const bool made = length < 260;
            std::string install;
            if (made) {
                install = DeepFolder(tmp / "here", length - sub.size());
                ASSERT_TRUE(MakeDirLong(install + "\\Texture"));
            } else {
                install = tmp / "missing\\";
                install += std::string(length - sub.size() - install.size(), 'L');
            }
            ASSERT_EQ(install.size() + sub.size(), length);
            ASSERT_TRUE(CopyText(ed->installFolder, sizeof ed->installFolder, install.c_str()));
            std::string who = std::string(e.settingsValue) + " default of " +
                              std::to_string(length) + " bytes";
            SCOPED_TRACE(who);

            EstablishBackupFolder(ed);
            bool fits = length <= 299;
            EXPECT_EQ(std::string(ed->backupFolder), fits ? install + sub : std::string());
            ExpectCanaries(ed, kBackupFolder, who);
            EXPECT_EQ(DirExists(install + sub), made);
            DWORD type = 0;
            std::string stored;
            bool has = RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, e.settingsValue, &type,
                                               &stored);
            EXPECT_EQ(has, made);
            if (has) {
                // Stored without a terminator, which Wine may add on reading.
                if (!stored.empty() && stored.back() == '\0')
                    stored.pop_back();
                EXPECT_EQ(stored, install + sub);
                EXPECT_EQ(type, (DWORD)REG_SZ);
            }
            char field[FOLDER_CAP];
            EXPECT_EQ(ReadStoredBackupFolder(ed, field, sizeof field), made);
            EXPECT_EQ(std::string(field), made ? install + sub : std::string());
            Tried(who + " -> " +
                  (made   ? "made, used and stored in full"
                   : fits ? "used for the dialog, not made, nothing stored"
                          : "refused, nothing stored"));
            RemoveLong(tmp.path());
        }
    }
}

// Long folders: the system refuses plain ANSI paths of 260 characters or
// more (Wine does), so the test builds them through wide paths with the
// long-path prefix; what the program then does with them is what is tested.

// A run over one listed name, with the folders given; deep folders are
// removed at the end, since the usual clean-up takes plain paths.
struct LongRun {
    TempDir tmp;
    Edition* ed = NULL;
    std::string textures, backup;
    std::vector<CaughtBox> boxes;
    HWND owner = NULL;  // the run's window, gone once the run is over

    LongRun() { ResetEditions(); }
    ~LongRun() { RemoveLong(tmp.path()); }
    void Folders(const std::string& install, const std::string& backupFolder)
    {
        ed = InstallEdition(EDITION_FS98, install);
        textures = install + "\\Texture";
        backup = backupFolder;
        EXPECT_TRUE(MakeDirLong(backup));
        ASSERT_TRUE(CopyText(ed->backupFolder, sizeof ed->backupFolder, backup.c_str()));
    }
    void Run(const std::string& name)
    {
        ListHost host;
        host.Add(name);
        boxes = host.Convert(ed);
        owner = host.wnd;
    }
};

// A cut path names another file: the names a 299-byte cut would give, with
// the trailing dot the system drops.
std::string CutName(const std::string& name, size_t over)
{
    std::string cut = name.substr(0, name.size() - over);
    while (!cut.empty() && cut.back() == '.')
        cut.pop_back();
    return cut;
}

TEST(RobustFields, TextureNamesAroundTheNameField)
{
    struct NameCase {
        size_t length;
        bool accepted;
    };
    const NameCase cases[] = { { 31, true }, { 32, false }, { 100, false } };
    for (const NameCase& c : cases) {
        std::string name = std::string(c.length - 3, 'N') + ".R8";
        SCOPED_TRACE(name.size());
        LongRun run;
        run.Folders(run.tmp / "FS98", run.tmp / "FS98\\Texture\\FlikBack");
        std::string original = MakeTexture(TEXTURE_SIZE, 7);
        std::string decoy = MakeTexture(TEXTURE_SIZE, 9);
        ASSERT_TRUE(WriteLong(run.textures + "\\" + name, original));
        // What the name field would hold if the name were cut to fit it.
        std::string cut = name.substr(0, NAME_CAP - 1);
        if (!c.accepted) {
            ASSERT_TRUE(WriteLong(run.textures + "\\" + cut, decoy));
        }
        run.Run(name);

        if (c.accepted) {
            ExpectBoxes(run.boxes, { kDone }, run.owner);
            EXPECT_EQ(ReadLong(run.backup + "\\" + name), original);
            EXPECT_EQ(ReadLong(run.textures + "\\" + name), Remapped(original));
        } else {
            ExpectBoxes(run.boxes,
                        { About("Name Error", "ERROR : The file name " + name + " is too long."),
                          Partly(0, 1) },
                        run.owner);
            EXPECT_EQ(ReadLong(run.textures + "\\" + name), original);
            EXPECT_EQ(ReadLong(run.textures + "\\" + cut), decoy);
            EXPECT_TRUE(ListLong(run.backup).empty());
        }
        Tried("texture name of " + std::to_string(c.length) + " chars -> " +
              (c.accepted ? "converted in full" : "\"Name Error\", nothing touched"));
    }
}

enum LongWhich { kTexturePath, kBackupPath };

TEST(RobustFields, ComposedPathsAroundThePathField)
{
    const std::string name = kName;
    for (LongWhich which : { kTexturePath, kBackupPath }) {
        for (size_t length : { 259, 260, 299, 300, 301 }) {
            const char* what = which == kTexturePath ? "texture path" : "backup path";
            SCOPED_TRACE(std::string(what) + " " + std::to_string(length));
            LongRun run;
            std::string install, backup;
            if (which == kTexturePath) {
                // install + "\Texture\" + name
                install = DeepFolder(run.tmp / "I", length - 9 - name.size());
                backup = run.tmp / "B";
            } else {
                install = run.tmp / "I";
                // backup + "\" + name
                backup = DeepFolder(run.tmp / "B", length - 1 - name.size());
            }
            run.Folders(install, backup);
            std::string texturePath = run.textures + "\\" + name;
            std::string backupPath = run.backup + "\\" + name;
            ASSERT_EQ((which == kTexturePath ? texturePath : backupPath).size(), length);

            std::string original = MakeTexture(TEXTURE_SIZE, 3);
            std::string decoy = MakeTexture(TEXTURE_SIZE, 5);
            ASSERT_TRUE(WriteLong(texturePath, original));
            // The file a path cut to the field would name.
            std::string cutFolder = which == kTexturePath ? run.textures : run.backup;
            std::string cutPath = length > 299 ? cutFolder + "\\" + CutName(name, length - 299)
                                               : std::string();
            if (!cutPath.empty()) {
                ASSERT_TRUE(WriteLong(cutPath, decoy));
            }
            run.Run(name);

            std::string outcome;
            // The ANSI file calls refuse a path of 260 characters or more
            // (Wine's as Windows'), so the run refuses it before any of them,
            // as it refuses one the field cannot hold: a path cut to the
            // field would name another file.
            if (length >= 260) {
                ExpectBoxes(run.boxes,
                            { About("Path Error",
                                    "ERROR : The path of the file " + name + " is too long."),
                              Partly(0, 1) },
                            run.owner);
                EXPECT_EQ(ReadLong(texturePath), original);
                if (!cutPath.empty()) {
                    EXPECT_EQ(ReadLong(cutPath), decoy);
                }
                outcome = "\"Path Error\", nothing touched";
            } else {
                ExpectBoxes(run.boxes, { kDone }, run.owner);
                EXPECT_EQ(ReadLong(texturePath), Remapped(original));
                EXPECT_EQ(ReadLong(backupPath), original);
                outcome = "converted in full";
            }
            {
                std::vector<std::string> backups = ListLong(run.backup);
                if (!cutPath.empty() && which == kBackupPath)
                    EXPECT_EQ(backups, std::vector<std::string>{ CutName(name, length - 299) });
                else if (length < 260)
                    EXPECT_EQ(backups, std::vector<std::string>{ name });
                else
                    EXPECT_TRUE(backups.empty());
            }
            Tried(std::string(what) + " of " + std::to_string(length) + " bytes -> " + outcome);
        }
    }
}

// The recovery of a run cut short, around the same limit: a backup whose
// texture path is too long is passed over (nothing tells whether its texture
// needs it), one whose own path is too long while its texture is missing is
// reported and counted.
TEST(RobustFields, RecoveryAroundThePathLimit)
{
    const std::string name = kName;
    for (LongWhich which : { kTexturePath, kBackupPath }) {
        for (size_t length : { 259, 260 }) {
            const char* what = which == kTexturePath ? "texture path" : "backup path";
            SCOPED_TRACE(std::string(what) + " " + std::to_string(length));
            LongRun run;
            if (which == kTexturePath)
                run.Folders(DeepFolder(run.tmp / "I", length - 9 - name.size()), run.tmp / "B");
            else
                run.Folders(run.tmp / "I", DeepFolder(run.tmp / "B", length - 1 - name.size()));
            std::string texturePath = run.textures + "\\" + name;
            std::string backupPath = run.backup + "\\" + name;
            ASSERT_EQ((which == kTexturePath ? texturePath : backupPath).size(), length);
            // Moved into the backup folder, then the run was ended.
            std::string original = MakeTexture(TEXTURE_SIZE, 11);
            ASSERT_TRUE(WriteLong(backupPath, original));
            std::vector<CaughtBox> boxes;
            HWND owner = NULL;
            {
                ListHost host;
                boxes = host.Convert(run.ed);
                owner = host.wnd;
            }
            std::string outcome;
            if (length < 260) {
                ExpectBoxes(boxes,
                            { { kRunEndCaption,
                                "Night light flicker removed. 1 texture left incomplete by "
                                "an interrupted run was rewritten from the backup folder.",
                                MB_ICONINFORMATION, NULL } },
                            owner);
                EXPECT_EQ(ReadLong(texturePath), Remapped(original));
                outcome = "recovered";
            } else if (which == kTexturePath) {
                ExpectBoxes(boxes, { kDone }, owner);
                EXPECT_EQ(ReadLong(texturePath), "<absent>");
                outcome = "passed over without a word";
            } else {
                ExpectBoxes(boxes,
                            { About("Path Error",
                                    "ERROR : The path of the file " + name + " is too long."),
                              Partly(0, 1) },
                            owner);
                EXPECT_EQ(ReadLong(texturePath), "<absent>");
                outcome = "\"Path Error\", counted as not converted";
            }
            EXPECT_EQ(ReadLong(backupPath), original);
            Tried(std::string("recovery, ") + what + " of " + std::to_string(length) +
                  " bytes -> " + outcome);
        }
    }
}

}  // namespace
