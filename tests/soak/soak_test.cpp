// Randomised rounds: each builds a texture folder and a backup folder with a
// mix of faults, runs a conversion and a restore through the program's own
// code, and checks that no original is lost and that the messages tell the
// truth. The seed is fixed, so the suite runs the same rounds every time; it
// is printed, STEDLITE_SOAK_SEED=<n> runs another (a failure's seed replays
// it), STEDLITE_SOAK_SEED=random a fresh one, and STEDLITE_SOAK_ROUNDS changes
// the number of rounds.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../../textures/backup.h"
#include "../../dialogs/dialogs.h"
#include "../../textures/editions.h"
#include "../../textures/restore.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

enum Fault {
    kNormal,
    kMissing,
    kDuplicated,
    kShort,
    kEmpty,
    kLong,
    kReadOnlyTexture,
    kReadOnlyBackup,  // a read-only earlier backup with other content
    kHeldNoSharing,
    kHeldReadSharing,
    kBackupPresent,  // an earlier backup with other content
    kFaultCount
};

const char* const kFaultNames[kFaultCount] = {
    "normal",
    "missing",
    "duplicated",
    "short",
    "empty",
    "over-long",
    "read-only texture",
    "read-only backup",
    "held without sharing",
    "held with read sharing",
    "backup present",
};

enum FolderFault { kFolderOk, kBackupFolderMissing, kBackupFolderIsFile, kFolderFaultCount };
const char* const kFolderFaultNames[kFolderFaultCount] = { "backup folder ok",
                                                           "backup folder missing",
                                                           "backup folder is a file" };

struct Entry {
    std::string name;
    Fault fault;
    bool exists;           // texture present before the run
    std::string original;  // texture before the run
    bool hadBackup;        // a backup of that name before the run
    std::string oldBackup;
};

const unsigned kSeed = 20261223;

unsigned SeedFromEnvironment()
{
    const char* s = getenv("STEDLITE_SOAK_SEED");
    if (s == NULL || *s == '\0')
        return kSeed;
    if (strcmp(s, "random") == 0)
        return (unsigned)GetTickCount() ^ (GetCurrentProcessId() << 16);
    return (unsigned)strtoul(s, NULL, 10);
}

// Nothing stands in the way of these: each must be converted. Held with
// read sharing is in the way, since a file open without delete sharing
// cannot be moved into the backup folder.
bool Unobstructed(Fault f)
{
    return f == kNormal || f == kDuplicated || f == kReadOnlyTexture;
}

int RoundsFromEnvironment()
{
    const char* s = getenv("STEDLITE_SOAK_ROUNDS");
    return s && *s ? atoi(s) : 300;
}

bool IsErrorCaption(const std::string& c)
{
    static const std::set<std::string> known = { "File not found Error", "Error",
                                                 "Create Error",         "Backup Error",
                                                 "Write Error",          "Size Error",
                                                 "Name Error",           "Path Error" };
    return known.count(c) != 0;
}

std::string ChangedText(const std::string& name)
{
    return "ERROR : The file " + name +
           " was changed after it was converted, so it was not restored.";
}

TEST(Soak, NoRoundLosesAnOriginalOrTellsAnUntruth)
{
    const unsigned seed = SeedFromEnvironment();
    const int rounds = RoundsFromEnvironment();
    printf("soak: seed %u, %d rounds (STEDLITE_SOAK_SEED=%u replays)\n", seed, rounds, seed);
    std::mt19937 rng(seed);

    int faultSeen[kFaultCount] = {};
    int folderSeen[kFolderFaultCount] = {};
    int restoreReadOnlySeen = 0;
    BoxCatcher boxes;

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        RegistrySandbox sandbox;
        TempDir tmp;
        const std::string textures = tmp / "FS98\\Texture";
        const std::string backup = textures + "\\FlikBack";
        ResetEditions();
        Edition* ed = InstallEdition(EDITION_FS98, tmp / "FS98");
        EstablishBackupFolder(ed);
        ASSERT_EQ(std::string(ed->backupFolder), backup);
        ASSERT_TRUE(DirExists(backup));

        FolderFault folderFault = (FolderFault)(rng() % kFolderFaultCount);
        ++folderSeen[folderFault];

        // The names of this round and their faults.
        std::vector<Entry> entries;
        int count = 2 + (int)(rng() % 6);
        for (int i = 0; i < count; ++i) {
            Entry e;
            e.name = "T" + std::to_string(round) + "_" + std::to_string(i) + ".R8";
            e.fault = (Fault)(rng() % kFaultCount);
            // Backup-folder faults leave no room for an earlier backup.
            if (folderFault != kFolderOk &&
                (e.fault == kReadOnlyBackup || e.fault == kBackupPresent))
                e.fault = kNormal;
            ++faultSeen[e.fault];
            size_t size = 65536;
            if (e.fault == kShort)
                size = 1 + rng() % 65535;
            if (e.fault == kEmpty)
                size = 0;
            if (e.fault == kLong)
                size = 65537 + rng() % 40000;
            e.original = MakeTexture(size, rng());
            e.exists = e.fault != kMissing;
            e.hadBackup = e.fault == kReadOnlyBackup || e.fault == kBackupPresent;
            if (e.exists) {
                ASSERT_TRUE(WriteFileBytes(textures + "\\" + e.name, e.original));
            }
            if (e.fault == kReadOnlyTexture)
                SetFileAttributesA((textures + "\\" + e.name).c_str(), FILE_ATTRIBUTE_READONLY);
            if (e.hadBackup) {
                e.oldBackup = MakeTexture(65536, rng());
                ASSERT_TRUE(WriteFileBytes(backup + "\\" + e.name, e.oldBackup));
                if (e.fault == kReadOnlyBackup)
                    SetFileAttributesA((backup + "\\" + e.name).c_str(), FILE_ATTRIBUTE_READONLY);
            }
            entries.push_back(e);
        }
        // A stored backup folder removed since the dialog made it refuses the
        // run (gone is not empty); one a file stands in for blocks every
        // backup.
        if (folderFault == kBackupFolderMissing)
            RemoveTree(backup);
        const bool backupBlocked = folderFault == kBackupFolderIsFile;
        if (folderFault == kBackupFolderIsFile) {
            RemoveTree(backup);
            ASSERT_TRUE(WriteFileBytes(backup, "not a folder"));
        }

        std::vector<HANDLE> held;
        for (const Entry& e : entries) {
            if (e.fault != kHeldNoSharing && e.fault != kHeldReadSharing)
                continue;
            DWORD share = e.fault == kHeldNoSharing ? 0 : FILE_SHARE_READ;
            HANDLE h = CreateFileA((textures + "\\" + e.name).c_str(), GENERIC_READ, share, NULL,
                                   OPEN_EXISTING, 0, NULL);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            held.push_back(h);
        }

        // ---- conversion ----
        ListHost host;
        int listed = 0;
        for (const Entry& e : entries) {
            host.Add(e.name);
            ++listed;
            if (e.fault == kDuplicated) {
                host.Add(e.name);
                ++listed;
            }
        }
        boxes.Clear();
        ConvertListed(ed, host.wnd);
        ASSERT_FALSE(boxes.boxes.empty());
        if (folderFault == kBackupFolderMissing) {
            // One box, nothing touched, the folder not made again; a restore
            // says the same and claims no success.
            ExpectBoxes(boxes.boxes,
                        { { "Folder Error",
                            "ERROR : The backup folder " + backup +
                                " is not there, so nothing was converted.",
                            MB_ICONERROR, NULL } },
                        host.wnd);
            boxes.Clear();
            RestoreAndShow(ed, host.wnd);
            ExpectBoxes(boxes.boxes,
                        { { "Folder Error",
                            "ERROR : The backup folder " + backup +
                                " is not there, so nothing was restored. After a fresh reinstall "
                                "of the simulator, run the conversion once to start afresh; "
                                "otherwise see README.TXT.",
                            MB_ICONERROR, NULL } },
                        host.wnd);
            EXPECT_FALSE(DirExists(backup));
            for (HANDLE h : held)
                CloseHandle(h);
            held.clear();
            for (const Entry& e : entries) {
                SCOPED_TRACE(e.name + " (" + kFaultNames[e.fault] + ")");
                std::string now;
                EXPECT_EQ(ReadFileBytes(textures + "\\" + e.name, &now), e.exists);
                EXPECT_TRUE(!e.exists || now == e.original) << "touched by a refused run";
                SetFileAttributesA((textures + "\\" + e.name).c_str(), FILE_ATTRIBUTE_NORMAL);
            }
            continue;
        }
        // Textures whose backup is another file are asked about once, just
        // before the final box (the catcher's OK answers No), and named in
        // it with no box of their own.
        std::vector<CaughtBox> shown;
        std::set<std::string> asked, replaced;
        for (size_t i = 0; i < boxes.boxes.size(); ++i) {
            const CaughtBox& b = boxes.boxes[i];
            if (b.caption != "Replaced Textures") {
                shown.push_back(b);
                continue;
            }
            EXPECT_TRUE(asked.empty()) << "asked twice";
            EXPECT_EQ(i + 2, boxes.boxes.size()) << "asked before the run's end";
            const std::string lead = "these textures: ";
            size_t at = b.text.find(lead), end = b.text.find(" (", at);
            ASSERT_NE(end, std::string::npos) << b.text;
            std::string list = b.text.substr(at + lead.size(), end - at - lead.size());
            for (size_t from = 0;;) {
                size_t comma = list.find(", ", from);
                asked.insert(list.substr(from, comma == std::string::npos ? comma : comma - from));
                if (comma == std::string::npos)
                    break;
                from = comma + 2;
            }
        }
        for (const Entry& e : entries)
            if (e.hadBackup)
                replaced.insert(e.name);
        EXPECT_EQ(asked, replaced);
        const CaughtBox last = boxes.boxes.back();
        const FinalBox final = SplitFinal(last.text);
        int errors = 0;
        for (size_t i = 0; i + 1 < shown.size(); ++i) {
            EXPECT_TRUE(IsErrorCaption(shown[i].caption)) << shown[i].caption;
            EXPECT_EQ(shown[i].owner, host.wnd);
            ++errors;
        }
        // Three boxes at most; past them, or once a question named some,
        // the final box names every failure.
        EXPECT_LE(errors, 3) << ShowBoxes(boxes.boxes);
        bool gathered = !final.names.empty() || final.more > 0;
        EXPECT_TRUE(asked.empty() || gathered) << last.text;
        if (gathered && asked.empty()) {
            EXPECT_EQ(errors, 3);
        }
        if (gathered) {
            errors = (int) final.names.size() + final.more;
            EXPECT_EQ(last.text.find("\n\nNot converted: "), final.end.size()) << last.text;
        }
        if (errors == 0) {
            ExpectBox(last, { kDone.caption, kDone.text, kDone.icon, host.wnd });
        } else {
            // One report per failed entry; the rest were converted.
            CaughtBox want = Partly(listed - errors, listed);
            EXPECT_EQ(last.caption, want.caption);
            EXPECT_EQ(final.end, want.text);
            EXPECT_EQ(last.icon, want.icon);
        }

        // What each fault must give, where the outcome does not depend on
        // the file system's sharing rules.
        // A failure past the third is seen only by its name in the final
        // box's list, which names the first three too: an entry whose
        // name is among those three has its message in a box.
        std::multiset<std::string> captions;
        for (size_t i = 0; i + 1 < shown.size(); ++i)
            captions.insert(shown[i].caption + "|" + shown[i].text);
        auto shownOf = [&](const std::string& name, size_t want) {
            if (!gathered)
                return want;
            size_t first = 0;
            for (size_t i = 0; i < final.names.size() && i < 3; ++i)
                first += final.names[i] == name;
            EXPECT_EQ((size_t)std::count(final.names.begin(), final.names.end(), name), want)
                << last.text;
            return first;
        };
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.name + " (" + kFaultNames[e.fault] + ")");
            if (e.fault == kMissing) {
                EXPECT_EQ(captions.count("File not found Error|ERROR : The file " + e.name +
                                         "could not be opened."),
                          shownOf(e.name, 1u));
            }
            if (e.fault == kShort || e.fault == kEmpty) {
                EXPECT_EQ(captions.count("Size Error|ERROR : The file " + e.name +
                                         " is shorter than 65,536 bytes."),
                          shownOf(e.name, 1u));
            }
            if (e.fault == kLong) {
                EXPECT_EQ(captions.count("Size Error|ERROR : The file " + e.name +
                                         " is longer than 65,536 bytes."),
                          shownOf(e.name, 1u));
            }
            if (e.fault == kHeldNoSharing) {
                EXPECT_EQ(captions.count("File not found Error|ERROR : The file " + e.name +
                                         "could not be opened."),
                          shownOf(e.name, 1u));
            }
            if (backupBlocked && e.exists && e.original.size() == 65536 &&
                e.fault != kHeldNoSharing) {
                EXPECT_EQ(captions.count("Backup Error|ERROR : The file " + e.name +
                                         " could not be backed up."),
                          shownOf(e.name, e.fault == kDuplicated ? 2u : 1u));
            }
        }

        // The invariant after the run.
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.name + " (" + kFaultNames[e.fault] + ")");
            std::string now, kept;
            bool hasNow = ReadFileBytes(textures + "\\" + e.name, &now);
            bool hasKept = ReadFileBytes(backup + "\\" + e.name, &kept);
            if (!e.exists) {
                EXPECT_FALSE(hasNow);
                continue;
            }
            if (e.fault == kHeldNoSharing) {
                // Unreadable to this test too while held; the program could
                // not open it, so it cannot have moved it.
                EXPECT_FALSE(hasKept);
                continue;
            }
            if (e.hadBackup) {
                // An earlier backup of other content is never replaced, and
                // the texture, whose only copy it is, is left as it was.
                EXPECT_TRUE(hasKept && kept == e.oldBackup);
                EXPECT_TRUE(hasNow && now == e.original);
                continue;
            }
            if (!backupBlocked && Unobstructed(e.fault)) {
                EXPECT_TRUE(hasKept && kept == e.original && hasNow && now == Remapped(e.original))
                    << "not converted: texture " << (hasNow ? now.size() : 0) << " bytes, backup "
                    << (hasKept ? kept.size() : 0) << " bytes";
            } else {
                EXPECT_TRUE(hasNow && now == e.original && !hasKept)
                    << "not left untouched: texture " << (hasNow ? now.size() : 0)
                    << " bytes, backup " << (hasKept ? kept.size() : 0) << " bytes";
            }
        }

        // ---- restore ----
        bool releaseFirst = rng() % 2 == 0;
        if (releaseFirst) {
            for (HANDLE h : held)
                CloseHandle(h);
            held.clear();
        }
        bool readOnlyFolder = rng() % 4 == 0;
        if (readOnlyFolder) {
            SetFileAttributesA(textures.c_str(), FILE_ATTRIBUTE_READONLY);
            ++restoreReadOnlySeen;
        }
        std::vector<std::string> inBackup = DirExists(backup) ? ListFiles(backup)
                                                              : std::vector<std::string>();
        boxes.Clear();
        RestoreAndShow(ed, host.wnd);
        ASSERT_FALSE(boxes.boxes.empty());
        // Before the final box, only textures the run did not write are named:
        // each left as it is.
        int changed = 0;
        for (size_t i = 0; i + 1 < boxes.boxes.size(); ++i) {
            const CaughtBox& b = boxes.boxes[i];
            EXPECT_EQ(b.caption, kRestoreCaption);
            EXPECT_EQ(b.icon, (UINT)MB_ICONERROR);
            bool named = false;
            for (const Entry& e : entries)
                named = named || (e.hadBackup && b.text == ChangedText(e.name));
            EXPECT_TRUE(named) << b.text;
            ++changed;
        }
        const CaughtBox& r = boxes.boxes.back();
        EXPECT_EQ(r.caption, kRestoreCaption);
        // Past three, the final box names them all, each such a texture.
        const FinalBox restored = SplitFinal(r.text);
        EXPECT_LE(changed, 3) << ShowBoxes(boxes.boxes);
        if (!restored.names.empty() || restored.more > 0) {
            EXPECT_EQ(changed, 3);
            EXPECT_EQ(restored.more, 0) << r.text;
            changed = (int)restored.names.size();
            for (const std::string& name : restored.names) {
                bool named = false;
                for (const Entry& e : entries)
                    named = named || (e.hadBackup && name == e.name);
                EXPECT_TRUE(named) << name;
            }
        }
        int differ = 0;
        for (const std::string& name : inBackup) {
            std::string a, b;
            ReadFileBytes(backup + "\\" + name, &a);
            if (!ReadFileBytes(textures + "\\" + name, &b) || a != b)
                ++differ;
        }
        if (restored.end == Restored((int)inBackup.size()).text) {
            EXPECT_EQ(r.icon, (UINT)MB_ICONINFORMATION);
            EXPECT_EQ(differ, 0) << "success reported, yet a texture differs from its backup";
        } else {
            // The changed textures counted apart from those not copied back.
            int kept = 0, n = 0, notCopied = 0;
            const char partly[] =
                "Restore operation completed, but %d of %d files could not be copied back.%n";
            const char keptOnly[] = "Restore operation completed, but %d of %d files had been "
                                    "changed since they were converted, so they were left as they "
                                    "are.%n";
            const char both[] = "Restore operation completed, but %d of %d files had been changed "
                                "since they were converted, so they were left as they are, and %d "
                                "more could not be copied back.%n";
            int end = 0;
            const int len = (int)restored.end.size();
            const char* got = restored.end.c_str();
            bool parsed = (sscanf(got, partly, &notCopied, &n, &end) == 2 && end == len) ||
                          (notCopied = 0,
                           sscanf(got, keptOnly, &kept, &n, &end) == 2 && end == len) ||
                          (sscanf(got, both, &kept, &n, &notCopied, &end) == 3 && end == len &&
                           kept > 0 && notCopied > 0);
            ASSERT_TRUE(parsed) << r.text;
            EXPECT_EQ(r.icon, (UINT)MB_ICONWARNING);
            EXPECT_EQ(n, (int)inBackup.size());
            int k = kept + notCopied;
            EXPECT_GE(k, 1);
            EXPECT_GE(k, differ);
            EXPECT_EQ(kept, changed) << r.text;
            EXPECT_LE(k, n);
        }

        for (HANDLE h : held)
            CloseHandle(h);
        held.clear();
        SetFileAttributesA(textures.c_str(), FILE_ATTRIBUTE_NORMAL);
        for (const Entry& e : entries)
            SetFileAttributesA((textures + "\\" + e.name).c_str(), FILE_ATTRIBUTE_NORMAL);
        // With every obstacle gone, a second restore brings back every
        // original the run moved, and names each texture it never wrote (one
        // whose name already had another file kept), which stays as it is.
        inBackup = DirExists(backup) ? ListFiles(backup) : std::vector<std::string>();
        std::vector<std::string> left, leftNames;
        for (const Entry& e : entries)
            if (e.hadBackup) {
                left.push_back(ChangedText(e.name));
                leftNames.push_back(e.name);
            }
        boxes.Clear();
        RestoreAndShow(ed, host.wnd);
        // Each in its box, the first three; past them the final box names all.
        ASSERT_EQ(boxes.boxes.size(), std::min(left.size(), (size_t)3) + 1);
        std::vector<std::string> named;
        for (size_t i = 0; i + 1 < boxes.boxes.size(); ++i)
            named.push_back(boxes.boxes[i].text);
        std::sort(named.begin(), named.end());
        std::sort(left.begin(), left.end());
        const FinalBox again = SplitFinal(boxes.boxes.back().text);
        if (left.size() <= 3) {
            EXPECT_EQ(named, left);
            EXPECT_TRUE(again.names.empty()) << boxes.boxes.back().text;
        } else {
            for (const std::string& text : named)
                EXPECT_TRUE(std::binary_search(left.begin(), left.end(), text)) << text;
            std::vector<std::string> listed = again.names;
            std::sort(listed.begin(), listed.end());
            std::sort(leftNames.begin(), leftNames.end());
            EXPECT_EQ(listed, leftNames);
            EXPECT_EQ(again.more, 0);
        }
        if (left.empty())
            EXPECT_EQ(again.end, Restored((int)inBackup.size()).text);
        else
            EXPECT_EQ(again.end,
                      "Restore operation completed, but " + std::to_string(left.size()) + " of " +
                          std::to_string(inBackup.size()) +
                          " files had been changed since they were converted, so they were left "
                          "as they are.");
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.name + " (" + kFaultNames[e.fault] + ")");
            std::string now;
            bool hasNow = ReadFileBytes(textures + "\\" + e.name, &now);
            if (!e.exists) {
                EXPECT_FALSE(hasNow);
                continue;
            }
            ASSERT_TRUE(hasNow);
            EXPECT_TRUE(now == e.original);
            if (e.hadBackup) {
                std::string kept;
                EXPECT_TRUE(ReadFileBytes(backup + "\\" + e.name, &kept) && kept == e.oldBackup);
            }
        }
    }

    for (int f = 0; f < kFaultCount; ++f) {
        printf("soak: %-24s %d names\n", kFaultNames[f], faultSeen[f]);
        if (rounds >= 100) {
            EXPECT_GT(faultSeen[f], 0) << kFaultNames[f];
        }
    }
    for (int f = 0; f < kFolderFaultCount; ++f) {
        printf("soak: %-24s %d rounds\n", kFolderFaultNames[f], folderSeen[f]);
        if (rounds >= 100) {
            EXPECT_GT(folderSeen[f], 0) << kFolderFaultNames[f];
        }
    }
    printf("soak: %-24s %d rounds\n", "read-only texture folder", restoreReadOnlySeen);
}

}  // namespace
