// The file layer's steps on an open file as Windows XP and 2000 take them:
// kernel32 there has neither SetFileInformationByHandle nor
// GetFileInformationByHandleEx, so each rename, attribute change and
// removal goes to ntdll's NtSetInformationFile. Wine has both calls, so the
// file layer's lookup is pointed here at one that finds neither, and each
// case runs once that way and once the way Vista and later take it.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../resources/resource.h"
#include "../../textures/backup.h"
#include "../../textures/convert.h"
#include "../../textures/editions.h"
#include "../../textures/filecalls.h"
#include "../../textures/files.h"
#include "../../textures/outcome.h"
#include "../../textures/restore.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

// ntdll's information classes, written out here apart from the program's.
const ULONG kRenameClass = 10;
const ULONG kBasicClass = 4;
const ULONG kDispositionClass = 13;

typedef LONG(NTAPI* NtSetInformationFileProc)(HANDLE, void*, void*, ULONG, ULONG);

// The real NtSetInformationFile, and the class of each call the file layer
// made through the stand-in that forwards to it.
NtSetInformationFileProc g_realNtSet = NULL;
std::vector<ULONG> g_ntClasses;

LONG NTAPI CountedNtSet(HANDLE file, void* io, void* info, ULONG size, ULONG infoClass)
{
    g_ntClasses.push_back(infoClass);
    return g_realNtSet(file, io, info, size, infoClass);
}

bool NewerThanXP(const char* name)
{
    return strcmp(name, "SetFileInformationByHandle") == 0 ||
           strcmp(name, "GetFileInformationByHandleEx") == 0;
}

// Every call as the system has it, NtSetInformationFile through the
// stand-in; with `xp`, none of the calls XP lacks.
FARPROC LookUpAsVista(HMODULE module, const char* name)
{
    FARPROC real = GetProcAddress(module, name);
    if (real != NULL && strcmp(name, "NtSetInformationFile") == 0) {
        g_realNtSet =
            reinterpret_cast<NtSetInformationFileProc>(reinterpret_cast<void (*)()>(real));
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(CountedNtSet));
    }
    return real;
}

FARPROC LookUpAsXP(HMODULE module, const char* name)
{
    return NewerThanXP(name) ? NULL : LookUpAsVista(module, name);
}

// While it lives, the file layer finds the calls of one system or the
// other; the program's own lookup comes back after.
class SystemCalls {
public:
    explicit SystemCalls(bool xp) : saved_(g_fileCallLookup)
    {
        g_ntClasses.clear();
        g_fileCallLookup = xp ? LookUpAsXP : LookUpAsVista;
    }
    ~SystemCalls() { g_fileCallLookup = saved_; }
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;

private:
    FileCallLookup saved_;
};

const bool kBothSystems[] = { false, true };
const char* SystemName(bool xp)
{
    return xp ? "as on XP" : "as on Vista";
}

// A texture folder and a backup folder, with a texture open as a run
// opens it (OpenToRewrite: DELETE access where open files can be moved).
struct Folders {
    TempDir tmp;
    std::string texture = tmp / "Texture";
    std::string backup = tmp / "Backup";
    std::string city = texture + "\\CITY.R8";
    std::string backedUp = backup + "\\CITY.R8";
    Folders()
    {
        MakeDir(texture);
        MakeDir(backup);
    }
};

const std::string kCity = MakeTexture(kTextureSize, 7);
const std::string kOther = MakeTexture(kTextureSize, 8);

// A folder's tree (FolderTree) with each file's bytes told by the label
// `known` gives them, short enough to read in a failure.
std::map<std::string, std::string> Told(const std::map<std::string, std::string>& tree,
                                        const std::map<std::string, std::string>& known)
{
    std::map<std::string, std::string> told;
    for (const auto& entry : tree) {
        auto label = known.find(entry.second);
        if (entry.second.empty())
            told[entry.first] = "";
        else if (label != known.end())
            told[entry.first] = label->second;
        else
            told[entry.first] = std::to_string(entry.second.size()) + " other bytes";
    }
    return told;
}

struct HandleCase {
    const char* what;
    std::function<void(Folders&)> setup;
    // The step on the open texture; its result, and the last error when false.
    std::function<bool(HANDLE, Folders&)> step;
    bool done;
    DWORD error;
    // What the folders hold after the handle is closed, "Texture\CITY.R8"
    // and the like, each file's bytes "city" or "other"; and which of the
    // two names the open file stood at before it was closed, "texture" or
    // "backup" (NULL, not asked, for a file marked for deletion: Windows
    // opens it no more, Wine still does).
    std::map<std::string, std::string> after;
    const char* openAt;
    std::vector<ULONG> ntClasses;  // the calls' classes, as on XP
    bool readOnlyAfter = false;    // the texture's name, where it stands
};

void ReadOnly(const std::string& path)
{
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
}

std::vector<HandleCase> HandleCases()
{
    std::vector<HandleCase> cases;
    cases.push_back({ "moved into another folder, where nothing stands",
                      [](Folders&) {},
                      [](HANDLE h, Folders& f) {
                          return RenameByHandle(h, f.backedUp.c_str(), false);
                      },
                      true,
                      0,
                      { { "Backup\\", "" }, { "Backup\\CITY.R8", "city" }, { "Texture\\", "" } },
                      "backup",
                      { kRenameClass } });
    cases.push_back({ "not moved over a file that stands there: nothing is overwritten",
                      [](Folders& f) { ASSERT_TRUE(WriteFileBytes(f.backedUp, kOther)); },
                      [](HANDLE h, Folders& f) {
                          return RenameByHandle(h, f.backedUp.c_str(), false);
                      },
                      false,
                      ERROR_ALREADY_EXISTS,
                      { { "Backup\\", "" },
                        { "Backup\\CITY.R8", "other" },
                        { "Texture\\", "" },
                        { "Texture\\CITY.R8", "city" } },
                      "texture",
                      { kRenameClass } });
    cases.push_back({ "not moved over a read-only file that stands there",
                      [](Folders& f) {
                          ASSERT_TRUE(WriteFileBytes(f.backedUp, kOther));
                          ReadOnly(f.backedUp);
                      },
                      [](HANDLE h, Folders& f) {
                          return RenameByHandle(h, f.backedUp.c_str(), false);
                      },
                      false,
                      ERROR_ALREADY_EXISTS,
                      { { "Backup\\", "" },
                        { "Backup\\CITY.R8", "other" },
                        { "Texture\\", "" },
                        { "Texture\\CITY.R8", "city" } },
                      "texture",
                      { kRenameClass } });
    // A restore's copy takes the place of the converted texture so.
    cases.push_back({ "put in the place of a file when told to replace it",
                      [](Folders& f) { ASSERT_TRUE(WriteFileBytes(f.backedUp, kOther)); },
                      [](HANDLE h, Folders& f) {
                          return RenameByHandle(h, f.backedUp.c_str(), true);
                      },
                      true,
                      0,
                      { { "Backup\\", "" }, { "Backup\\CITY.R8", "city" }, { "Texture\\", "" } },
                      "backup",
                      { kRenameClass } });
    cases.push_back({ "not moved into a folder that is not there",
                      [](Folders&) {},
                      [](HANDLE h, Folders& f) {
                          return RenameByHandle(h, (f.tmp / "Gone\\CITY.R8").c_str(), false);
                      },
                      false,
                      ERROR_PATH_NOT_FOUND,
                      { { "Backup\\", "" }, { "Texture\\", "" }, { "Texture\\CITY.R8", "city" } },
                      "texture",
                      { kRenameClass } });
    cases.push_back({ "a read-only file's attributes cleared",
                      [](Folders& f) { ReadOnly(f.city); },
                      [](HANDLE h, Folders&) {
                          return SetAttributesByHandle(h, FILE_ATTRIBUTE_NORMAL);
                      },
                      true,
                      0,
                      { { "Backup\\", "" }, { "Texture\\", "" }, { "Texture\\CITY.R8", "city" } },
                      "texture",
                      { kBasicClass } });
    cases.push_back({ "attributes set",
                      [](Folders&) {},
                      [](HANDLE h, Folders&) {
                          return SetAttributesByHandle(h, FILE_ATTRIBUTE_READONLY |
                                                              FILE_ATTRIBUTE_ARCHIVE);
                      },
                      true,
                      0,
                      { { "Backup\\", "" }, { "Texture\\", "" }, { "Texture\\CITY.R8", "city" } },
                      "texture",
                      { kBasicClass },
                      true });
    cases.push_back({ "removed once its handle is closed",
                      [](Folders&) {},
                      [](HANDLE h, Folders&) { return DeleteByHandle(h); },
                      true,
                      0,
                      { { "Backup\\", "" }, { "Texture\\", "" } },
                      NULL,
                      { kDispositionClass } });
    cases.push_back({ "a read-only file not removed",
                      [](Folders& f) { ReadOnly(f.city); },
                      [](HANDLE h, Folders&) { return DeleteByHandle(h); },
                      false,
                      ERROR_ACCESS_DENIED,
                      { { "Backup\\", "" }, { "Texture\\", "" }, { "Texture\\CITY.R8", "city" } },
                      "texture",
                      { kDispositionClass },
                      true });
    // A restore's read-only copy that could not be put in place goes so.
    cases.push_back({ "a read-only file cleared, then removed",
                      [](Folders& f) { ReadOnly(f.city); },
                      [](HANDLE h, Folders&) {
                          return SetAttributesByHandle(h, FILE_ATTRIBUTE_NORMAL) &&
                                 DeleteByHandle(h);
                      },
                      true,
                      0,
                      { { "Backup\\", "" }, { "Texture\\", "" } },
                      NULL,
                      { kBasicClass, kDispositionClass } });
    return cases;
}

TEST(AsOnXP, StepsOnAnOpenFileGoThroughNtdllAndDoWhatKernel32Does)
{
    for (const HandleCase& c : HandleCases()) {
        for (bool xp : kBothSystems) {
            SCOPED_TRACE(std::string(c.what) + ", " + SystemName(xp));
            Folders f;
            ASSERT_TRUE(WriteFileBytes(f.city, kCity));
            c.setup(f);
            SystemCalls calls(xp);
            bool link = true, writable = false, movable = false;
            HANDLE h = OpenToRewrite(f.city.c_str(), &link, &writable, &movable);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            EXPECT_FALSE(link);
            EXPECT_TRUE(movable);
            SetLastError(0);
            bool done = c.step(h, f);
            DWORD err = GetLastError();
            EXPECT_EQ(done, c.done);
            if (!c.done) {
                EXPECT_EQ(err, c.error);
            }
            // The proof a job makes after a rename, its first (volumes
            // compared) and a later one (file numbers alone).
            if (c.openAt != NULL) {
                RenameProof proof;
                InitRenameProof(&proof);
                bool atTexture = IsOpenFileAt(h, f.city.c_str(), &proof);
                bool atBackup = IsOpenFileAt(h, f.backedUp.c_str(), &proof);
                bool atTextureAgain = IsOpenFileAt(h, f.city.c_str(), &proof);
                EXPECT_EQ(atTexture, strcmp(c.openAt, "texture") == 0);
                EXPECT_EQ(atTextureAgain, atTexture);
                EXPECT_EQ(atBackup, strcmp(c.openAt, "backup") == 0);
            }
            EXPECT_TRUE(CloseHandle(h));
            EXPECT_EQ(Told(FolderTree(f.tmp.path()), { { kCity, "city" }, { kOther, "other" } }),
                      c.after);
            if (FileExists(f.city)) {
                EXPECT_EQ((GetFileAttributesA(f.city.c_str()) & FILE_ATTRIBUTE_READONLY) != 0,
                          c.readOnlyAfter);
            }
            // Through ntdll as on XP; not at all where kernel32 has the call.
            EXPECT_EQ(g_ntClasses, xp ? c.ntClasses : std::vector<ULONG>{});
        }
    }
}

// Outcomes gathered as a job reports them.
struct Gathered {
    std::vector<Outcome> outcomes;
    Reporter Make()
    {
        Reporter r = {};
        r.ctx = this;
        r.report = [](void* ctx, const Outcome* o) { ((Gathered*)ctx)->outcomes.push_back(*o); };
        return r;
    }
    std::vector<unsigned> Messages() const
    {
        std::vector<unsigned> ids;
        for (const Outcome& o : outcomes)
            ids.push_back(o.message);
        return ids;
    }
};

unsigned Count(const std::vector<ULONG>& classes, ULONG which)
{
    unsigned n = 0;
    for (ULONG c : classes)
        n += c == which;
    return n;
}

// A whole conversion run and a restore as on XP: every texture moved into
// the backup folder and converted, then copied back byte for byte, with
// its attributes. One texture is held open by another program through the
// first restore: its copy cannot take its place, and is cleared and removed
// through its handle; a second restore brings that one back too.
TEST(AsOnXP, ARunAndARestoreGiveBackEveryTexture)
{
    for (bool xp : kBothSystems) {
        SCOPED_TRACE(SystemName(xp));
        RegistrySandbox sandbox;
        TempDir tmp;
        ResetEditions();
        Edition* ed = InstallEdition(EDITION_FS98, tmp / "FS98");
        const std::string textures = tmp / "FS98\\Texture";
        EstablishBackupFolder(ed);
        const std::string backup = ed->backupFolder;
        const std::string kept = backup.substr(textures.size() + 1) + "\\";
        std::map<std::string, std::string> labels, converted, restored;
        std::vector<const char*> names;
        unsigned seed = 40;
        for (const char* n : kDefaultTextures) {
            std::string bytes = MakeTexture(kTextureSize, seed++);
            ASSERT_TRUE(WriteFileBytes(textures + "\\" + n, bytes));
            labels[bytes] = n;
            labels[Remapped(bytes)] = std::string(n) + " converted";
            converted[n] = std::string(n) + " converted";
            restored[n] = n;
            converted[kept + n] = restored[kept + n] = n;
            names.push_back(n);
        }
        converted[kept] = restored[kept] = "";
        // A read-only texture keeps its attribute in the backup folder and
        // gets it back: the restore's copy is made read-only.
        const std::string readOnly = kDefaultTextures[2];
        const std::string held = kDefaultTextures[5];
        ReadOnly(textures + "\\" + readOnly);

        SystemCalls calls(xp);
        Gathered run;
        Reporter rep = run.Make();
        RunConversion(ed, names.data(), (int)names.size(), &rep);
        ASSERT_EQ(run.Messages(), std::vector<unsigned>{ IDS_RUN_DONE });
        EXPECT_EQ(Told(FolderTree(textures), labels), converted);
        if (xp) {
            EXPECT_EQ(Count(g_ntClasses, kRenameClass), names.size()) << "one move each";
        }

        g_ntClasses.clear();
        HANDLE holder = CreateFileA((textures + "\\" + held).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        Gathered first;
        rep = first.Make();
        RestoreFlicker(ed, &rep);
        CloseHandle(holder);
        std::map<std::string, std::string> partly = restored;
        partly[held] = converted[held];
        EXPECT_EQ(Told(FolderTree(textures), labels), partly) << "the copy left nothing behind";
        ASSERT_FALSE(first.outcomes.empty());
        EXPECT_EQ(first.outcomes.back().message, (unsigned)IDS_RESTORE_PARTLY);
        if (xp) {
            EXPECT_EQ(Count(g_ntClasses, kRenameClass), names.size())
                << "one copy put in place each";
            EXPECT_EQ(Count(g_ntClasses, kBasicClass), 1u) << "the held one's copy cleared";
            EXPECT_EQ(Count(g_ntClasses, kDispositionClass), 1u) << "and removed";
        }

        Gathered second;
        rep = second.Make();
        RestoreFlicker(ed, &rep);
        EXPECT_EQ(Told(FolderTree(textures), labels), restored);
        for (const char* n : names) {
            DWORD attrs = GetFileAttributesA((textures + "\\" + n).c_str());
            EXPECT_EQ((attrs & FILE_ATTRIBUTE_READONLY) != 0, n == readOnly) << n;
        }
        SetFileAttributesA((textures + "\\" + readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesA((backup + "\\" + readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// An install on a network share (\\server\share\..., a folder the program
// takes) converts and comes back like any other: the system's form of a
// share's path for a rename by handle is "\??\UNC\server\share\...", not
// "\??\" before the path as it is written. Wine serves a share from the
// prefix's dosdevices\unc folder.
TEST(AsOnXP, AnInstallOnAShareConvertsAndComesBack)
{
    TempDir tmp;
    // The prefix's own folder, as Wine hands its Unix environment on.
    const char* prefix = getenv("WINEPREFIX");
    ASSERT_TRUE(prefix != NULL && prefix[0] == '/');
    static int shares = 0;
    const std::string share = "stedlite" + std::to_string(GetCurrentProcessId()) + "_" +
                              std::to_string(++shares);
    const std::string unc = std::string(prefix) + "/dosdevices/unc/" + share;
    const std::string root = "\\\\" + share + "\\files";
    ASSERT_TRUE(RunUnix("/bin/mkdir -p \"" + unc + "\"", [&] { return true; }));
    ASSERT_TRUE(RunUnix("/bin/ln -s \"" + UnixPath(tmp.path()) + "\" \"" + unc + "/files\"",
                        [&] { return DirExists(root); }));
    for (bool xp : kBothSystems) {
        SCOPED_TRACE(SystemName(xp));
        RegistrySandbox sandbox;
        const std::string install = root + "\\FS98" + (xp ? "xp" : "");
        const std::string textures = install + "\\Texture";
        ResetEditions();
        // Made by its plain path: the long form \\?\ the fixture takes is
        // written another way for a share.
        MakeDir(install);
        MakeDir(textures);
        ASSERT_TRUE(DirExists(textures));
        Edition* ed = GetEdition(EDITION_FS98);
        ASSERT_TRUE(CopyText(ed->installFolder, sizeof ed->installFolder, install.c_str()));
        ed->present = true;
        EstablishBackupFolder(ed);
        std::vector<const char*> names;
        std::vector<std::string> originals;
        unsigned seed = 60;
        for (const char* n : kDefaultTextures) {
            originals.push_back(MakeTexture(kTextureSize, seed++));
            ASSERT_TRUE(WriteFileBytes(textures + "\\" + n, originals.back()));
            names.push_back(n);
        }
        SystemCalls calls(xp);
        Gathered run;
        Reporter rep = run.Make();
        RunConversion(ed, names.data(), (int)names.size(), &rep);
        EXPECT_EQ(run.Messages(), std::vector<unsigned>{ IDS_RUN_DONE });
        for (size_t i = 0; i < names.size(); ++i) {
            std::string now, kept;
            EXPECT_TRUE(ReadFileBytes(textures + "\\" + names[i], &now) &&
                        now == Remapped(originals[i]))
                << names[i] << " not converted";
            EXPECT_TRUE(ReadFileBytes(std::string(ed->backupFolder) + "\\" + names[i], &kept) &&
                        kept == originals[i])
                << names[i] << " not backed up";
        }
        Gathered back;
        rep = back.Make();
        RestoreFlicker(ed, &rep);
        ASSERT_FALSE(back.outcomes.empty());
        EXPECT_NE(back.outcomes.back().message, (unsigned)IDS_RESTORE_PARTLY);
        for (size_t i = 0; i < names.size(); ++i) {
            std::string now;
            EXPECT_TRUE(ReadFileBytes(textures + "\\" + names[i], &now) && now == originals[i])
                << names[i] << " not restored";
        }
    }
    RunUnix("/bin/rm -rf \"" + unc + "\"", [] { return true; });
}

}  // namespace
