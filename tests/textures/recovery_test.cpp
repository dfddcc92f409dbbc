// A run cut short leaves a texture missing or short between its move into the
// backup folder and the end of its write: the next run writes it again from
// its backup, if that is whole, and says so.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../textures/backup.h"
#include "../../textures/editions.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

// What stands at the texture's name, and in the backup folder, before the run.
enum TextureState { T_MISSING, T_EMPTY, T_SHORT, T_FULL, T_FOLDER };
enum BackupState { B_WHOLE, B_LONG, B_SHORT, B_MISSING };

const char kOne[] =
    "Night light flicker removed. 1 texture left incomplete by an interrupted run was "
    "rewritten from the backup folder.";
const char kNone[] = "Night light flicker removed.";

struct RecoveryCase {
    TextureState texture;
    BackupState backup;
    bool recovered;  // the texture is the remapped first 65,536 bytes of its backup
};

// FS98 in a temporary folder, its default backup folder established, and the
// window holding the conversion list.
struct Install {
    TempDir tmp;
    Edition* ed;
    std::string textures, backup;
    ListHost host{ false };

    Install()
    {
        ResetEditions();
        ed = InstallEdition(EDITION_FS98, tmp / "FS98");
        textures = tmp / "FS98\\Texture";
        EstablishBackupFolder(ed);
        backup = ed->backupFolder;
    }
    std::string Texture(const std::string& name) const { return textures + "\\" + name; }
    std::string Backup(const std::string& name) const { return backup + "\\" + name; }
    std::vector<CaughtBox> Run(const std::vector<std::string>& listed)
    {
        for (const std::string& n : listed)
            host.Add(n);
        return host.Convert(ed);
    }
};

std::string Read(const std::string& path)
{
    std::string bytes;
    return ReadFileBytes(path, &bytes) ? bytes : "(none)";
}

TEST(Recovery, EachTextureAndBackupState)
{
    const char* textureNames[] = { "missing", "empty", "short", "full", "a folder" };
    const char* backupNames[] = { "whole", "longer than a texture", "short", "missing" };
    const RecoveryCase cases[] = {
        { T_MISSING, B_WHOLE, true },  { T_MISSING, B_LONG, true },
        { T_MISSING, B_SHORT, false }, { T_MISSING, B_MISSING, false },
        { T_EMPTY, B_WHOLE, true },    { T_EMPTY, B_SHORT, false },
        { T_EMPTY, B_MISSING, false }, { T_SHORT, B_WHOLE, true },
        { T_SHORT, B_LONG, true },     { T_SHORT, B_SHORT, false },
        { T_SHORT, B_MISSING, false }, { T_FULL, B_WHOLE, false },
        { T_FULL, B_SHORT, false },    { T_FOLDER, B_WHOLE, false },
    };
    for (const RecoveryCase& c : cases) {
        SCOPED_TRACE(std::string("texture ") + textureNames[c.texture] + ", backup " +
                     backupNames[c.backup]);
        RegistrySandbox sandbox;
        Install in;
        const std::string name = "CITY.R8";
        std::string texture;
        switch (c.texture) {
        case T_MISSING: break;
        case T_EMPTY: texture = ""; break;
        case T_SHORT: texture = MakeTexture(1000, 3); break;
        case T_FULL: texture = MakeTexture(kTextureSize, 4); break;
        case T_FOLDER: MakeDir(in.Texture(name)); break;
        }
        if (c.texture != T_MISSING && c.texture != T_FOLDER) {
            ASSERT_TRUE(WriteFileBytes(in.Texture(name), texture));
        }
        std::string backup;
        switch (c.backup) {
        case B_WHOLE: backup = MakeTexture(kTextureSize, 5); break;
        case B_LONG: backup = MakeTexture(kTextureSize + 5000, 6); break;
        case B_SHORT: backup = MakeTexture(kTextureSize - 1, 7); break;
        case B_MISSING: break;
        }
        if (c.backup != B_MISSING) {
            ASSERT_TRUE(WriteFileBytes(in.Backup(name), backup));
        }
        // Another texture, full and backed up, is never looked at.
        ASSERT_TRUE(WriteFileBytes(in.Texture("URBAN.R8"), MakeTexture(kTextureSize, 8)));
        ASSERT_TRUE(WriteFileBytes(in.Backup("URBAN.R8"), MakeTexture(kTextureSize, 9)));

        // Nothing listed: only the recovery is at work.
        ExpectBoxes(in.Run({}),
                    { { kRunEndCaption, c.recovered ? kOne : kNone, MB_ICONINFORMATION, NULL } },
                    in.host.wnd);

        if (c.recovered)
            EXPECT_EQ(Read(in.Texture(name)), Remapped(backup.substr(0, kTextureSize)));
        else if (c.texture == T_MISSING)
            EXPECT_FALSE(FileExists(in.Texture(name)));
        else if (c.texture == T_FOLDER)
            EXPECT_TRUE(DirExists(in.Texture(name)));
        else
            EXPECT_EQ(Read(in.Texture(name)), texture);
        if (c.backup == B_MISSING)
            EXPECT_FALSE(FileExists(in.Backup(name)));
        else
            EXPECT_EQ(Read(in.Backup(name)), backup) << "a backup is never changed";
        EXPECT_EQ(Read(in.Texture("URBAN.R8")), MakeTexture(kTextureSize, 8));
        EXPECT_EQ(Read(in.Backup("URBAN.R8")), MakeTexture(kTextureSize, 9));
    }
}

// The usual case: the run was cut short in the middle of the default list,
// which is then run again. The recovered names are also listed and so are
// converted once more, in place, which changes nothing.
TEST(Recovery, CountedInTheFinalMessageOfARerun)
{
    RegistrySandbox sandbox;
    Install in;
    const std::vector<std::string> names = { "BURB.R8", "CITY.R8", "MEDCITY.R8", "URBAN.R8" };
    std::vector<std::string> originals;
    for (size_t i = 0; i < names.size(); ++i)
        originals.push_back(MakeTexture(kTextureSize, 20 + (unsigned)i));
    // BURB converted; CITY killed before its write, MEDCITY during it; URBAN
    // not reached yet.
    ASSERT_TRUE(WriteFileBytes(in.Backup("BURB.R8"), originals[0]));
    ASSERT_TRUE(WriteFileBytes(in.Texture("BURB.R8"), Remapped(originals[0])));
    ASSERT_TRUE(WriteFileBytes(in.Backup("CITY.R8"), originals[1]));
    ASSERT_TRUE(WriteFileBytes(in.Backup("MEDCITY.R8"), originals[2]));
    ASSERT_TRUE(WriteFileBytes(in.Texture("MEDCITY.R8"), ""));
    ASSERT_TRUE(WriteFileBytes(in.Texture("URBAN.R8"), originals[3]));

    ExpectBoxes(in.Run(names),
                { { kRunEndCaption,
                    "Night light flicker removed. 2 textures left incomplete by an interrupted "
                    "run were rewritten from the backup folder.",
                    MB_ICONINFORMATION, NULL } },
                in.host.wnd);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Read(in.Texture(names[i])), Remapped(originals[i]));
        EXPECT_EQ(Read(in.Backup(names[i])), originals[i]);
    }
}

// A rerun whose list converts nothing (its one name is gone) still rewrote
// a texture from its backup: that is work done, so the run ends under
// "Task Completed" with the recovery's sentence, not as one that did
// nothing.
TEST(Recovery, ARunThatConvertsNoneOfItsListStillSaysWhatItRecovered)
{
    RegistrySandbox sandbox;
    Install in;
    const std::string original = MakeTexture(kTextureSize, 30);
    ASSERT_TRUE(WriteFileBytes(in.Backup("CITY.R8"), original));
    ASSERT_TRUE(WriteFileBytes(in.Texture("CITY.R8"), ""));

    std::vector<CaughtBox> boxes = in.Run({ "GONE.R8" });
    // The missing name's own box, then the end.
    ASSERT_EQ(boxes.size(), 2u) << ShowBoxes(boxes);
    ExpectBox(boxes.back(),
              { kRunEndCaption,
                "Night light flicker removed from 0 of 1 textures. 1 texture left incomplete by "
                "an interrupted run was rewritten from the backup folder.",
                MB_ICONWARNING, in.host.wnd });
    EXPECT_EQ(Read(in.Texture("CITY.R8")), Remapped(original));
    EXPECT_EQ(Read(in.Backup("CITY.R8")), original);
}

// A name that cannot be recovered is reported like any other failure and
// counts against the run; the files stay as they were.
TEST(Recovery, FailuresAreReportedAndCounted)
{
    RegistrySandbox sandbox;
    Install in;
    const std::string whole = MakeTexture(kTextureSize, 30);
    const std::string other = MakeTexture(kTextureSize, 31);
    // CITY's backup held by another program without sharing: it cannot be read.
    ASSERT_TRUE(WriteFileBytes(in.Backup("CITY.R8"), whole));
    HANDLE held = CreateFileA(in.Backup("CITY.R8").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0,
                              NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // URBAN's short texture held the same way: it cannot be written.
    ASSERT_TRUE(WriteFileBytes(in.Backup("URBAN.R8"), other));
    ASSERT_TRUE(WriteFileBytes(in.Texture("URBAN.R8"), "short"));
    HANDLE heldTexture = CreateFileA(in.Texture("URBAN.R8").c_str(), GENERIC_READ, 0, NULL,
                                     OPEN_EXISTING, 0, NULL);
    ASSERT_NE(heldTexture, INVALID_HANDLE_VALUE);

    std::vector<CaughtBox> boxes = in.Run({});
    CloseHandle(held);
    CloseHandle(heldTexture);
    // The search order of the backup folder is the file system's: compare as a set.
    ASSERT_EQ(boxes.size(), 3u);
    std::vector<std::string> failures = { boxes[0].caption + ": " + boxes[0].text,
                                          boxes[1].caption + ": " + boxes[1].text };
    std::sort(failures.begin(), failures.end());
    EXPECT_EQ(failures,
              (std::vector<std::string>{ "Create Error: ERROR : Could not create new file.",
                                         "Error: ERROR : Could not read file." }));
    ExpectBoxes({ boxes[2] }, { Partly(0, 2) }, in.host.wnd);
    EXPECT_FALSE(FileExists(in.Texture("CITY.R8")));
    EXPECT_EQ(Read(in.Texture("URBAN.R8")), "short");
    EXPECT_EQ(Read(in.Backup("CITY.R8")), whole);
    EXPECT_EQ(Read(in.Backup("URBAN.R8")), other);
}

// A texture whose write fails once open, made for real: under Wine the
// texture's name, a link to a file, opens as that file, and this process's
// memory file (empty to look at, so short) refuses a write at offset 0 with
// an I/O error. The failure is counted and the backup kept as it was.
TEST(Recovery, AWriteFailureIsReportedAndCounted)
{
    RegistrySandbox sandbox;
    Install in;
    const std::string whole = MakeTexture(kTextureSize, 40);
    ASSERT_TRUE(WriteFileBytes(in.Backup("CITY.R8"), whole));
    ASSERT_TRUE(MakeLink(in.Texture("CITY.R8"), "Z:\\proc\\self\\mem"));

    ExpectBoxes(in.Run({}), { About("Write Error", "ERROR : Could not write file."), Partly(0, 1) },
                in.host.wnd);
    EXPECT_NE(GetFileAttributesA(in.Texture("CITY.R8").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(Read(in.Backup("CITY.R8")) == whole) << "a backup is never changed";
}

}  // namespace
