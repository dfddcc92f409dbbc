#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../resources/resource.h"
#include "../../textures/backup.h"
#include "../../textures/convert.h"
#include "../../textures/editions.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

// What a name must look like on disk after the run.
enum Outcome {
    kUntouched,   // texture as it was, no backup of it
    kConverted,   // backup = original, texture = remapped first 65,536 bytes
    kKeptBackup,  // the earlier backup unchanged, texture rewritten in place
    kAbsent,      // neither
};

struct Scene {
    TempDir tmp;
    Edition* ed;
    std::string textures, backup;
    std::map<std::string, std::string> originals;   // texture folder before the run
    std::map<std::string, std::string> oldBackups;  // backup folder before the run
    std::vector<HANDLE> held;
    std::vector<std::pair<std::string, std::string>> planted;  // folder, name

    Scene()
    {
        ResetEditions();
        ed = InstallEdition(EDITION_FS98, tmp / "FS98");
        textures = tmp / "FS98\\Texture";
        backup = textures + "\\FlikBack";
        EstablishBackupFolder(ed);
    }
    ~Scene()
    {
        for (HANDLE h : held)
            CloseHandle(h);
        // The Windows calls would open the device again.
        for (const auto& p : planted)
            EXPECT_TRUE(PlantedGone(p.first, p.second)) << p.second;
    }
    // A file made from the Unix side under a device's name.
    void Planted(const std::string& folder, const std::string& name, size_t size, unsigned seed)
    {
        EXPECT_TRUE(PlantFile(folder, name, MakeTexture(size, seed))) << name;
        planted.push_back({ folder, name });
    }
    void Texture(const std::string& name, size_t size, unsigned seed)
    {
        originals[name] = MakeTexture(size, seed);
        WriteFileBytes(textures + "\\" + name, originals[name]);
    }
    void OldBackup(const std::string& name, unsigned seed)
    {
        oldBackups[name] = MakeTexture(65536, seed);
        WriteFileBytes(backup + "\\" + name, oldBackups[name]);
    }
    // A backup made of this very texture earlier (converted, then restored).
    void KeptBackupOf(const std::string& name) { Kept(name, originals[name]); }
    // Any other file already kept under the name.
    void Kept(const std::string& name, const std::string& bytes)
    {
        oldBackups[name] = bytes;
        WriteFileBytes(backup + "\\" + name, bytes);
    }
    void Hold(const std::string& name, DWORD share)
    {
        held.push_back(CreateFileA((textures + "\\" + name).c_str(), GENERIC_READ, share, NULL,
                                   OPEN_EXISTING, 0, NULL));
    }
};

struct RunCase {
    const char* what;
    std::function<void(Scene&)> setup;
    std::vector<std::string> listed{};  // in list order
    std::vector<CaughtBox> boxes{};     // the last one is the final message; owner aside;
                                        // "<backup>" stands for the scene's backup folder
    std::map<std::string, Outcome> outcomes{};
    // Refused before anything is touched: no tick, and the backup folder
    // is not made.
    bool refused = false;
};

// The name glued to the rest of the text, as the program has always shown it.
CaughtBox NotOpened(const std::string& name)
{
    return About("File not found Error", "ERROR : The file " + name + "could not be opened.");
}

// The question of a run that found textures replaced since they were
// converted: `names` (the first twenty in list order), "and N more", the
// count, and the folder for their earlier backups, "<earlier>" standing for
// its name (it holds the run's time).
CaughtBox Question(const std::vector<std::string>& names, int total)
{
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
        list += (i > 0 ? ", " : "") + names[i];
    if ((size_t)total > names.size())
        list += " and " + Thousands(total - (int)names.size()) + " more";
    return { "Replaced Textures",
             "The backup folder already keeps other files under the names of these textures: " +
                 list + " (" + Thousands(total) +
                 " in all). An add-on or an update has probably replaced them since they were "
                 "converted. Move those earlier backups into a new folder in the backup folder, "
                 "<earlier>, then back up and convert these textures?",
             MB_ICONQUESTION, NULL };
}

// The folder a question offers, as its text names it ("" for none).
std::string OfferedFolder(const std::string& text)
{
    const std::string lead = "in the backup folder, ", tail = ", then back up";
    size_t at = text.find(lead);
    size_t end = at == std::string::npos ? at : text.find(tail, at);
    return end == std::string::npos ? "" : text.substr(at + lead.size(), end - at - lead.size());
}

// "Earlier originals YYYY-MM-DD HHMM" of a local time `seconds` from now.
std::string EarlierStamp(int seconds)
{
    SYSTEMTIME now, then;
    FILETIME ft;
    GetSystemTime(&now);
    SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += (ULONGLONG)seconds * 10000000ULL;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    FILETIME local;
    FileTimeToLocalFileTime(&ft, &local);
    FileTimeToSystemTime(&local, &then);
    char buf[64];
    snprintf(buf, sizeof buf, "Earlier originals %04u-%02u-%02u %02u%02u", then.wYear, then.wMonth,
             then.wDay, then.wHour, then.wMinute);
    return buf;
}

// The folders directly inside `folder` (links among them).
std::vector<std::string> Subfolders(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& it : FolderTree(folder)) {
        const std::string& path = it.first;
        size_t slash = path.find('\\');
        if (slash != std::string::npos && slash + 1 == path.size())
            out.push_back(path.substr(0, slash));
        else if (!path.empty() && path.back() == '@' && path.find('\\') == std::string::npos)
            out.push_back(path.substr(0, path.size() - 1));
    }
    return out;
}

// Does this file system refuse to open a read-only file for writing?
bool ReadOnlyIsKept()
{
    TempDir probe;
    std::string path = probe / "PROBE.R8";
    WriteFileBytes(path, "x");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(h);
    return false;
}

std::vector<RunCase> RunCases()
{
    const std::string longName(32, 'L');   // one more than a name field holds
    const std::string hugeName(700, 'H');  // more than even the long message holds
    std::vector<RunCase> cases;
    {
        RunCase c{ "the nine default names", [](Scene& s) {
                      unsigned seed = 1;
                      for (const char* n : kDefaultTextures)
                          s.Texture(n, 65536, seed++);
                  } };
        c.listed = DefaultTextures();
        c.boxes = { kDone };
        for (const char* n : kDefaultTextures)
            c.outcomes[n] = kConverted;
        cases.push_back(c);
    }
    // The longest name a field holds still fits the not-opened message.
    const std::string longestMissing = std::string(28, 'M') + ".R8";
    cases.push_back({ "missing files",
                      [](Scene& s) { s.Texture("CITY.R8", 65536, 2); },
                      { "CITY.R8", "GONE.R8", longestMissing },
                      { NotOpened("GONE.R8"), NotOpened(longestMissing), Partly(1, 3) },
                      { { "CITY.R8", kConverted },
                        { "GONE.R8", kAbsent },
                        { longestMissing, kAbsent } } });
    cases.push_back({ "a name listed twice",
                      [](Scene& s) { s.Texture("CITY.R8", 65536, 3); },
                      { "CITY.R8", "CITY.R8" },
                      { kDone },
                      { { "CITY.R8", kConverted } } });
    cases.push_back({ "an empty list",
                      [](Scene& s) { s.Texture("CITY.R8", 65536, 4); },
                      {},
                      { kDone },
                      { { "CITY.R8", kUntouched } } });
    cases.push_back({ "files held by other handles",
                      [](Scene& s) {
                          s.Texture("BURB.R8", 65536, 5);
                          s.Texture("CITY.R8", 65536, 6);
                          s.Hold("BURB.R8", 0);
                          s.Hold("CITY.R8", FILE_SHARE_READ);
                      },
                      { "BURB.R8", "CITY.R8" },
                      { NotOpened("BURB.R8"),
                        About("Backup Error", "ERROR : The file CITY.R8 could not be backed up."),
                        Partly(0, 2) },
                      { { "BURB.R8", kUntouched }, { "CITY.R8", kUntouched } } });
    cases.push_back({ "a backup of that texture already present",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 7);
                          s.KeptBackupOf("CITY.R8");
                      },
                      { "CITY.R8" },
                      { kDone },
                      { { "CITY.R8", kKeptBackup } } });
    cases.push_back({ "a texture already converted, its backup present",
                      [](Scene& s) {
                          s.OldBackup("CITY.R8", 8);
                          s.originals["CITY.R8"] = Remapped(s.oldBackups["CITY.R8"]);
                          WriteFileBytes(s.textures + "\\CITY.R8", s.originals["CITY.R8"]);
                      },
                      { "CITY.R8" },
                      { kDone },
                      { { "CITY.R8", kKeptBackup } } });
    // Rewriting it would leave this texture's original nowhere.
    cases.push_back({ "another file already backed up under that name",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 7);
                          s.OldBackup("CITY.R8", 8);
                      },
                      { "CITY.R8" },
                      // Answered No (the catcher's OK): named among those not converted.
                      { Question({ "CITY.R8" }, 1),
                        NamingAll(Partly(0, 1), "Not converted", { "CITY.R8" }) },
                      { { "CITY.R8", kUntouched } } });
    // A kept file that is only the start of this texture, or empty, is what
    // a move cut short leaves (the texture is still the whole original): it
    // is made whole and the run goes on. A short file that is no start of
    // the untouched texture (another file, or a start of its converted form)
    // is somebody's only copy and stays.
    cases.push_back({ "an empty file or a start of the texture already kept",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 26);
                          s.Kept("CITY.R8", "");
                          s.Texture("URBAN.R8", 65536, 27);
                          s.Kept("URBAN.R8", s.originals["URBAN.R8"].substr(0, 65535));
                          s.Texture("BURB.R8", 65536, 28);
                          std::string other = s.originals["BURB.R8"].substr(0, 4096);
                          other[4095] ^= 1;
                          s.Kept("BURB.R8", other);
                          s.Texture("HIRISE.R8", 65536, 29);
                          s.Kept("HIRISE.R8", Remapped(s.originals["HIRISE.R8"]).substr(0, 4096));
                      },
                      { "BURB.R8", "CITY.R8", "HIRISE.R8", "URBAN.R8" },
                      { Question({ "BURB.R8", "HIRISE.R8" }, 2),
                        NamingAll(Partly(2, 4), "Not converted", { "BURB.R8", "HIRISE.R8" }) },
                      { { "BURB.R8", kUntouched },
                        { "CITY.R8", kConverted },
                        { "HIRISE.R8", kUntouched },
                        { "URBAN.R8", kConverted } } });
    // The stored folder removed since the dialog read it: gone is not empty.
    // One box, nothing touched, and the folder not made again (there is no
    // backup folder of the install holding backups to offer in its place).
    cases.push_back(
        { "a stored backup folder that is gone",
          [](Scene& s) {
              s.Texture("CITY.R8", 65536, 9);
              s.Texture("URBAN.R8", 65536, 10);
              RemoveTree(s.backup);
          },
          { "CITY.R8", "URBAN.R8" },
          { { "Folder Error",
              "ERROR : The backup folder <backup> is not there, so nothing was converted.",
              MB_ICONERROR, NULL } },
          { { "CITY.R8", kUntouched }, { "URBAN.R8", kUntouched } },
          true });
    // A folder the dialog could not make, and so never stored, but there to
    // be made by the time of the run: made, held, and used.
    cases.push_back({ "a backup folder never stored that does not exist",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 9);
                          s.Texture("URBAN.R8", 65536, 10);
                          s.backup = s.textures + "\\Elsewhere";
                          CopyText(s.ed->backupFolder, FOLDER_CAP, s.backup.c_str());
                      },
                      { "CITY.R8", "URBAN.R8" },
                      { kDone },
                      { { "CITY.R8", kConverted }, { "URBAN.R8", kConverted } } });
    cases.push_back({ "a backup folder that is a file",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 11);
                          RemoveTree(s.backup);
                          WriteFileBytes(s.backup, "not a folder");
                      },
                      { "CITY.R8" },
                      { About("Backup Error", "ERROR : The file CITY.R8 could not be backed up."),
                        Partly(0, 1) },
                      { { "CITY.R8", kUntouched } } });
    cases.push_back({ "no backup folder established",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 12);
                          s.ed->backupFolder[0] = '\0';
                      },
                      { "CITY.R8" },
                      { About("Backup Error", "ERROR : The file CITY.R8 could not be backed up."),
                        Partly(0, 1) },
                      { { "CITY.R8", kUntouched } } });
    cases.push_back({ "a backup folder that is the texture folder, however spelt",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 24);
                          s.Texture("URBAN.R8", 65536, 25);
                          // The folder spelt in capitals, URBAN.R8 listed as urban.r8.
                          std::string upper = s.textures;
                          upper.replace(upper.size() - 7, 7, "TEXTURE");
                          CopyText(s.ed->backupFolder, FOLDER_CAP, upper.c_str());
                      },
                      { "CITY.R8", "urban.r8" },
                      { About("Backup Error", "ERROR : The file CITY.R8 could not be backed up."),
                        About("Backup Error", "ERROR : The file urban.r8 could not be backed up."),
                        Partly(0, 2) },
                      { { "CITY.R8", kUntouched }, { "URBAN.R8", kUntouched } } });
    cases.push_back({ "short and empty files, after a full one",
                      [](Scene& s) {
                          // The full one leaves its bytes in the buffer.
                          s.Texture("A.R8", 65536, 13);
                          s.Texture("B.R8", 65535, 14);
                          s.Texture("C.R8", 0, 15);
                      },
                      { "A.R8", "B.R8", "C.R8" },
                      { About("Size Error", "ERROR : The file B.R8 is shorter than 65,536 bytes."),
                        About("Size Error", "ERROR : The file C.R8 is shorter than 65,536 bytes."),
                        Partly(1, 3) },
                      { { "A.R8", kConverted }, { "B.R8", kUntouched }, { "C.R8", kUntouched } } });
    // Cut to 65,536 bytes, its end would be lost without a word.
    cases.push_back({ "files longer than 65,536 bytes, before a full one",
                      [](Scene& s) {
                          s.Texture("A.R8", 65537, 16);
                          s.Texture("B.R8", 65536 + 4000, 29);
                          s.Texture("C.R8", 65536, 30);
                      },
                      { "A.R8", "B.R8", "C.R8" },
                      { About("Size Error", "ERROR : The file A.R8 is longer than 65,536 bytes."),
                        About("Size Error", "ERROR : The file B.R8 is longer than 65,536 bytes."),
                        Partly(1, 3) },
                      { { "A.R8", kUntouched }, { "B.R8", kUntouched }, { "C.R8", kConverted } } });
    cases.push_back({ "a read-only texture",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 17);
                          SetFileAttributesA((s.textures + "\\CITY.R8").c_str(),
                                             FILE_ATTRIBUTE_READONLY);
                      },
                      { "CITY.R8" },
                      { kDone },
                      { { "CITY.R8", kConverted } } });
    // Rewritten in place, which a file system that keeps the read-only
    // attribute refuses. (Wine run as root writes to it all the same.)
    RunCase readOnlyKept{ "a read-only texture already backed up", [](Scene& s) {
                             s.Texture("CITY.R8", 65536, 18);
                             s.KeptBackupOf("CITY.R8");
                             SetFileAttributesA((s.textures + "\\CITY.R8").c_str(),
                                                FILE_ATTRIBUTE_READONLY);
                         } };
    readOnlyKept.listed = { "CITY.R8" };
    if (ReadOnlyIsKept()) {
        readOnlyKept.boxes = { About("Create Error", "ERROR : Could not create new file."),
                               Partly(0, 1) };
        readOnlyKept.outcomes = { { "CITY.R8", kUntouched } };
    } else {
        readOnlyKept.boxes = { kDone };
        readOnlyKept.outcomes = { { "CITY.R8", kKeptBackup } };
    }
    cases.push_back(readOnlyKept);
    // Another program reads the texture, sharing reading only, while its
    // backup is already there: the move leaves it in place and opening it
    // for writing is refused. The backup is the original, kept.
    cases.push_back({ "a texture already backed up, held open for reading elsewhere",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 19);
                          s.KeptBackupOf("CITY.R8");
                          s.Hold("CITY.R8", FILE_SHARE_READ);
                      },
                      { "CITY.R8" },
                      { About("Create Error", "ERROR : Could not create new file."), Partly(0, 1) },
                      { { "CITY.R8", kUntouched } } });
    cases.push_back({ "names too long for the name field",
                      [longName](Scene& s) {
                          s.Texture(longName, 65536, 20);
                          s.Texture(std::string(31, 'S'), 65536, 21);
                      },
                      { hugeName, longName, std::string(31, 'S') },
                      { About("Name Error", "ERROR : A file name is too long."),
                        About("Name Error", "ERROR : The file name " + longName + " is too long."),
                        Partly(1, 3) },
                      { { longName, kUntouched }, { std::string(31, 'S'), kConverted } } });
    // Opened, a device's read may never return (under Wine AUX and COM1 are
    // the first serial port): such names are refused before any open, as
    // names that are more than names are. The recovery finds one too.
    cases.push_back({ "device names, listed and in the backup folder",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 31);
                          s.Planted(s.backup, "Aux.r8", 65536, 32);
                      },
                      { "CITY.R8", "COM1.R8", "nul.txt.R8", "AUX .R8", "con.r8", "LPT1.R8" },
                      // Three boxes; the final one names all six.
                      { NotOpened("Aux.r8"), NotOpened("AUX .R8"), NotOpened("COM1.R8"),
                        NamingAll(Partly(1, 7), "Not converted",
                                  { "Aux.r8", "AUX .R8", "COM1.R8", "con.r8", "LPT1.R8",
                                    "nul.txt.R8" }) },
                      { { "CITY.R8", kConverted } } });
    cases.push_back({ "a texture path too long",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 22);
                          // 290 + 9 + 7 characters: more than the field holds.
                          std::string install(290, 'p');
                          CopyText(s.ed->installFolder, FOLDER_CAP, install.c_str());
                      },
                      { "CITY.R8" },
                      { About("Path Error", "ERROR : The path of the file CITY.R8 is too long."),
                        Partly(0, 1) },
                      { { "CITY.R8", kUntouched } } });
    cases.push_back({ "a backup path too long",
                      [](Scene& s) {
                          s.Texture("CITY.R8", 65536, 23);
                          std::string folder = s.backup + "\\";
                          folder += std::string(FOLDER_CAP - 1 - folder.size(), 'q');
                          CopyText(s.ed->backupFolder, FOLDER_CAP, folder.c_str());
                      },
                      { "CITY.R8" },
                      { About("Path Error", "ERROR : The path of the file CITY.R8 is too long."),
                        Partly(0, 1) },
                      { { "CITY.R8", kUntouched } } });
    return cases;
}

// Every name on disk is untouched, or converted with its original backed up:
// never lost, never half written. A backup kept from before is never changed,
// and a texture is rewritten over it only when it holds that very texture.
void ExpectNothingLost(const Scene& s)
{
    for (const auto& it : s.originals) {
        SCOPED_TRACE("invariant for " + it.first);
        std::string now, kept;
        bool hasNow = ReadFileBytes(s.textures + "\\" + it.first, &now);
        bool hasKept = ReadFileBytes(s.backup + "\\" + it.first, &kept);
        auto old = s.oldBackups.find(it.first);
        bool hadBackup = old != s.oldBackups.end();
        // A start of the texture kept from before may only become all of it.
        bool keptStart = hadBackup && old->second.size() < it.second.size() &&
                         it.second.compare(0, old->second.size(), old->second) == 0;
        if (hadBackup) {
            EXPECT_TRUE(hasKept && (kept == old->second || (keptStart && kept == it.second)))
                << "an earlier backup was changed";
        }
        bool untouched = hasNow && now == it.second && (hadBackup || !hasKept) &&
                         (!hadBackup || kept == old->second);
        bool converted = hasKept && kept == it.second && hasNow && now == Remapped(it.second);
        EXPECT_TRUE(untouched || converted);
    }
}

void ExpectOutcome(const Scene& s, const std::string& name, Outcome outcome)
{
    SCOPED_TRACE("outcome of " + name.substr(0, 40));
    std::string now, kept;
    bool hasNow = ReadFileBytes(s.textures + "\\" + name, &now);
    bool hasKept = ReadFileBytes(s.backup + "\\" + name, &kept);
    auto orig = s.originals.find(name);
    switch (outcome) {
    case kAbsent:
        EXPECT_FALSE(hasNow);
        EXPECT_FALSE(hasKept);
        break;
    case kUntouched:
        ASSERT_NE(orig, s.originals.end());
        EXPECT_TRUE(hasNow && now == orig->second);
        EXPECT_FALSE(hasKept && s.oldBackups.count(name) == 0);
        if (s.oldBackups.count(name)) {
            EXPECT_TRUE(hasKept && kept == s.oldBackups.at(name));
        }
        break;
    case kConverted:
        ASSERT_NE(orig, s.originals.end());
        EXPECT_TRUE(hasKept && kept == orig->second);
        EXPECT_TRUE(hasNow && now == Remapped(orig->second));
        EXPECT_EQ(now.size(), 65536u);
        break;
    case kKeptBackup: {
        ASSERT_NE(orig, s.originals.end());
        EXPECT_TRUE(hasKept && kept == s.oldBackups.at(name));
        // Rewritten in place over the backup it already has.
        EXPECT_TRUE(hasNow && now == Remapped(orig->second));
        EXPECT_EQ(now.size(), 65536u);
        break;
    }
    }
}

TEST(ConversionRun, Cases)
{
    for (const RunCase& c : RunCases()) {
        SCOPED_TRACE(c.what);
        RegistrySandbox sandbox;
        Scene scene;
        ASSERT_EQ(std::string(scene.ed->backupFolder), scene.backup);
        c.setup(scene);
        const bool backupThere = DirExists(scene.backup);
        ListHost host;
        for (const std::string& n : c.listed)
            host.Add(n);
        std::vector<CaughtBox> want = c.boxes;
        std::vector<CaughtBox> got = host.Convert(scene.ed);
        for (CaughtBox& box : want) {
            size_t at = box.text.find("<backup>");
            if (at != std::string::npos)
                box.text.replace(at, 8, scene.backup);
            at = box.text.find("<earlier>");
            for (const CaughtBox& seen : got)
                if (at != std::string::npos && seen.caption == box.caption)
                    box.text.replace(at, 9, OfferedFolder(seen.text));
        }
        ExpectBoxes(got, want, host.wnd);
        // Nothing answered Yes: no folder of earlier backups was made.
        if (DirExists(scene.backup)) {
            EXPECT_TRUE(Subfolders(scene.backup).empty());
        }
        // Other handles closed first: a file held without sharing cannot be read.
        for (HANDLE h : scene.held)
            CloseHandle(h);
        scene.held.clear();
        for (const auto& o : c.outcomes)
            ExpectOutcome(scene, o.first, o.second);
        ExpectNothingLost(scene);
        // The tick appears once a name was converted, and never for a run
        // that converted none. (Its own style: the host window itself
        // stays hidden.)
        bool converted = false;
        for (const auto& o : c.outcomes)
            converted = converted || o.second == kConverted || o.second == kKeptBackup;
        EXPECT_EQ((GetWindowLongA(host.tick, GWL_STYLE) & WS_VISIBLE) != 0, converted);
        if (c.refused) {
            EXPECT_EQ(DirExists(scene.backup), backupThere);
        }
        // The list is left as it was.
        EXPECT_EQ(ListItems(host.list).size(), c.listed.size());
    }
}

TEST(ConversionRun, BackupFolderHoldsExactlyWhatWasMoved)
{
    RegistrySandbox sandbox;
    Scene scene;
    unsigned seed = 30;
    for (const char* n : kDefaultTextures)
        scene.Texture(n, 65536, seed++);
    scene.Texture("OTHER.R8", 65536, seed++);
    ListHost host(false);  // a dialog without the tick works as well
    for (const char* n : kDefaultTextures)
        host.Add(n);
    ExpectBoxes(host.Convert(scene.ed), { kDone }, host.wnd);
    EXPECT_EQ(ListFiles(scene.backup), DefaultTextures());
    std::vector<std::string> all = DefaultTextures();
    all.push_back("OTHER.R8");
    std::sort(all.begin(), all.end());
    EXPECT_EQ(ListFiles(scene.textures), all);

    // A second run keeps the first backups and leaves the converted files as they are.
    ExpectBoxes(host.Convert(scene.ed), { kDone }, host.wnd);
    for (const char* n : kDefaultTextures)
        ExpectOutcome(scene, n, kConverted);
    ExpectOutcome(scene, "OTHER.R8", kUntouched);
}

// A texture that cannot be read once open, made for real: under Wine a
// texture's name that is a link to a file opens as that file, and this
// process's memory file fails every transfer at offset 0 with an I/O error.
// (Windows would show the link as a reparse point and refuse it.)
TEST(ConversionRun, AReadFailureIsReportedAndNothingMoved)
{
    RegistrySandbox sandbox;
    Scene scene;
    scene.Texture("URBAN.R8", 65536, 28);
    const std::string city = scene.textures + "\\CITY.R8";
    ASSERT_TRUE(MakeLink(city, "Z:\\proc\\self\\mem"));
    ListHost host;
    host.Add("CITY.R8");
    host.Add("URBAN.R8");
    ExpectBoxes(host.Convert(scene.ed),
                { About("Error", "ERROR : Could not read file."), Partly(1, 2) }, host.wnd);
    ExpectOutcome(scene, "URBAN.R8", kConverted);
    // Still in place, and nothing of its name was backed up.
    EXPECT_NE(GetFileAttributesA(city.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(FileExists(scene.backup + "\\CITY.R8"));
}

// Textures an add-on replaced after they were converted: their backups are
// other files. Each row converts a list holding some, answers the one
// question Yes, and checks where every byte went: the earlier originals
// moved whole into the folder the question named (a new one, a number
// added when the name is taken), the new files backed up and converted;
// or, with a link planted at that name while the question is up, nothing
// moved at all.
struct ReplacedRow {
    const char* what;
    int replaced;  // R00.R8 on: a new texture over an earlier backup
    int plain;     // P0.R8 on: converted as any run does
    bool taken;    // the folder's name taken already, by a folder holding a file
    bool link;     // a link to an outside folder put at the name before Yes
};

TEST(ConversionRun, ReplacedTexturesKeepTheirEarlierBackupsAside)
{
    const ReplacedRow rows[] = {
        { "25 replaced among plain ones: twenty named and the count", 25, 3, false, false },
        { "the folder's name taken: a number added", 2, 1, true, false },
        { "a link at the folder's name: refused, nothing moves", 2, 1, false, true },
    };
    for (const ReplacedRow& row : rows) {
        SCOPED_TRACE(row.what);
        RegistrySandbox sandbox;
        Scene scene;
        std::vector<std::string> replaced, all;
        for (int i = 0; i < row.plain; ++i) {
            all.push_back("P" + std::to_string(i) + ".R8");
            scene.Texture(all.back(), 65536, 100 + i);
        }
        for (int i = 0; i < row.replaced; ++i) {
            char name[16];
            snprintf(name, sizeof name, "R%02d.R8", i);
            replaced.push_back(name);
            all.push_back(name);
            scene.OldBackup(name, 200 + i);
            scene.Texture(name, 65536, 300 + i);
        }
        // The names this minute and the next would take, each holding a file.
        std::vector<std::string> taken;
        if (row.taken) {
            for (int seconds : { 0, 60 }) {
                taken.push_back(EarlierStamp(seconds));
                MakeDir(scene.backup + "\\" + taken.back());
                WriteFileBytes(scene.backup + "\\" + taken.back() + "\\KEEP.R8", "kept");
            }
        }
        const std::string outside = scene.tmp / "outside";
        MakeDir(outside);
        ListHost host;
        for (const std::string& n : all)
            host.Add(n);
        std::string offered;
        std::vector<CaughtBox> got = host.Convert(scene.ed, [&](HWND box, const CaughtBox& b) {
            if (b.caption != "Replaced Textures")
                return;
            offered = OfferedFolder(b.text);
            if (row.link) {
                EXPECT_TRUE(MakeLink(scene.backup + "\\" + offered, outside));
            }
            PostMessageA(box, WM_COMMAND, IDYES, 0);
        });
        // Named for the run's minute (or the next, had it just turned),
        // with " (2)" past a name taken.
        const std::string suffix = row.taken ? " (2)" : "";
        EXPECT_TRUE(offered == EarlierStamp(0) + suffix || offered == EarlierStamp(-60) + suffix)
            << offered;
        CaughtBox question =
            Question(std::vector<std::string>(replaced.begin(),
                                              replaced.begin() + std::min(row.replaced, 20)),
                     row.replaced);
        question.text.replace(question.text.find("<earlier>"), 9, offered);
        const std::string earlier = scene.backup + "\\" + offered;
        std::vector<CaughtBox> want = { question };
        if (row.link) {
            want.push_back(About("Folder Error",
                                 "ERROR : The folder " + earlier +
                                     " for the earlier backups could not be made, or is "
                                     "a link or in use, so the replaced textures were not "
                                     "converted."));
            std::vector<std::string> named(replaced.begin(),
                                           replaced.begin() + std::min(row.replaced, 20));
            want.push_back(NamingAll(Partly(row.plain, (int)all.size()), "Not converted", named));
        } else {
            want.push_back(kDone);
        }
        ExpectBoxes(got, want, host.wnd);

        for (int i = 0; i < row.plain; ++i)
            ExpectOutcome(scene, all[i], kConverted);
        if (row.link) {
            for (const std::string& n : replaced)
                ExpectOutcome(scene, n, kUntouched);
            EXPECT_TRUE(FolderTree(outside).empty()) << "something moved through the link";
            ExpectNothingLost(scene);
        } else {
            std::vector<std::string> sorted = replaced;
            EXPECT_EQ(ListFiles(earlier), sorted);
            for (const std::string& n : replaced) {
                SCOPED_TRACE(n);
                // The new file is now the original the backup folder keeps.
                std::string now, kept, before;
                ASSERT_TRUE(ReadFileBytes(scene.textures + "\\" + n, &now));
                ASSERT_TRUE(ReadFileBytes(scene.backup + "\\" + n, &kept));
                ASSERT_TRUE(ReadFileBytes(earlier + "\\" + n, &before));
                EXPECT_TRUE(kept == scene.originals[n]);
                EXPECT_TRUE(now == Remapped(scene.originals[n]));
                EXPECT_TRUE(before == scene.oldBackups[n]) << "an earlier original changed";
            }
        }
        for (const std::string& t : taken) {
            EXPECT_EQ(FolderTree(scene.backup + "\\" + t),
                      (std::map<std::string, std::string>{ { "KEEP.R8", "kept" } }));
        }
    }
}

// What a run reports, without boxes: every outcome, and a stop asked for
// at one call of its progress.
struct Recorder {
    struct Seen {
        unsigned message;
        std::string name;
        OutcomeKind kind;
        int counts[3];
    };
    std::vector<Seen> seen;
    int progressCalls = 0;
    int stopAtCall = 0;  // 1 for the first
    int asked = 0;

    static void Report(void* ctx, const ::Outcome* o)
    {
        ((Recorder*)ctx)
            ->seen.push_back({ o->message,
                               o->name != NULL ? o->name : "",
                               o->kind,
                               { o->counts[0], o->counts[1], o->counts[2] } });
    }
    static bool Progress(void* ctx, int, int)
    {
        Recorder* r = (Recorder*)ctx;
        return ++r->progressCalls != r->stopAtCall;
    }
    static bool Ask(void* ctx, const ::Outcome*)
    {
        ++((Recorder*)ctx)->asked;
        return true;
    }
};

// A stop between two textures, before the question or while the earlier
// backups are moved: no question after it, and every replaced texture not
// converted by then is named as not converted, its earlier backup in place.
TEST(ConversionRun, AStoppedRunNamesItsReplacedTexturesAndAsksNothing)
{
    struct StopRow {
        const char* what;
        std::vector<const char*> listed;
        int stopAtCall;
        int asked;
        std::vector<std::string> notConverted;  // named, as listed only
        int counts[3];                          // of the stopped end
        std::vector<std::string> untouched;     // the rest are converted
    };
    const StopRow rows[] = {
        // Progress is asked before each of the three entries: the third stops.
        { "stopped before the question",
          { "R1.R8", "P1.R8", "P2.R8" },
          3,
          0,
          { "R1.R8" },
          { 1, 3, 1 },
          { "R1.R8", "P2.R8" } },
        // Then once before each replaced one on Yes: the second stops.
        { "stopped among the earlier backups' moves",
          { "R1.R8", "R2.R8", "P1.R8" },
          5,
          1,
          { "R2.R8" },
          { 2, 3, 1 },
          { "R2.R8" } },
    };
    for (const StopRow& row : rows) {
        SCOPED_TRACE(row.what);
        RegistrySandbox sandbox;
        Scene scene;
        for (const char* n : row.listed) {
            scene.Texture(n, 65536, (unsigned)strlen(n) * 7 + (unsigned)n[1]);
            if (n[0] == 'R')
                scene.OldBackup(n, 50 + (unsigned)n[1]);
        }
        Recorder rec;
        rec.stopAtCall = row.stopAtCall;
        Reporter rep = { &rec, Recorder::Report, NULL, Recorder::Progress, Recorder::Ask };
        RunConversion(scene.ed, row.listed.data(), (int)row.listed.size(), &rep);
        EXPECT_EQ(rec.asked, row.asked);
        ASSERT_EQ(rec.seen.size(), row.notConverted.size() + 1);
        for (size_t i = 0; i < row.notConverted.size(); ++i) {
            EXPECT_EQ(rec.seen[i].message, (unsigned)IDS_OTHER_BACKUP);
            EXPECT_EQ(rec.seen[i].name, row.notConverted[i]);
            EXPECT_EQ(rec.seen[i].kind, OUTCOME_LISTED);
        }
        const Recorder::Seen& end = rec.seen.back();
        EXPECT_EQ(end.message, (unsigned)IDS_RUN_STOPPED);
        EXPECT_EQ(end.kind, OUTCOME_END);
        EXPECT_EQ(std::vector<int>(end.counts, end.counts + 3),
                  std::vector<int>(row.counts, row.counts + 3));
        const std::vector<std::string> folders = Subfolders(scene.backup);
        EXPECT_EQ(folders.size(), (size_t)row.asked);
        for (const char* n : row.listed) {
            SCOPED_TRACE(n);
            bool untouched = std::count(row.untouched.begin(), row.untouched.end(), n) > 0;
            if (n[0] != 'R' || untouched) {
                ExpectOutcome(scene, n, untouched ? kUntouched : kConverted);
                continue;
            }
            ASSERT_FALSE(folders.empty());
            // Converted on Yes before the stop: its earlier original moved aside.
            std::string before;
            ASSERT_TRUE(ReadFileBytes(scene.backup + "\\" + folders[0] + "\\" + n, &before));
            EXPECT_TRUE(before == scene.oldBackups[n]);
            scene.oldBackups.erase(n);
            ExpectOutcome(scene, n, kConverted);
        }
    }
}

}  // namespace
