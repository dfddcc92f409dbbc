// Links planted in the simulator's folders must not carry the program's reads
// and writes elsewhere. Made as an attacker would make them: Unix symbolic
// links, which Wine shows as reparse points where the link is a folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../app/app.h"
#include "../../dialogs/dialogs.h"
#include "../../textures/backup.h"
#include "../../textures/editions.h"
#include "../../textures/restore.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

std::string Read(const std::string& path)
{
    std::string bytes;
    return ReadFileBytes(path, &bytes) ? bytes : "(none)";
}

// A temporary folder holding a simulator folder and a folder elsewhere that
// the links point to, with textures of its own.
struct Place {
    TempDir tmp;
    std::string install, textures, backup, elsewhere;
    Edition* ed;
    ListHost host;

    Place()
    {
        ResetEditions();
        ed = GetEdition(EDITION_FS98);
        install = tmp / "FS98";
        textures = install + "\\Texture";
        backup = textures + "\\FlikBack";
        elsewhere = tmp / "Elsewhere";
        MakeDir(install);
        MakeDir(elsewhere);
        WriteFileBytes(elsewhere + "\\CITY.R8", MakeTexture(kTextureSize, 1));
        WriteFileBytes(elsewhere + "\\OTHER.DAT", "not a texture");
    }

    // The edition pointed at the install folder, its backup folder set up as
    // the conversion dialog does when it opens.
    void Open()
    {
        CopyText(ed->installFolder, sizeof ed->installFolder, install.c_str());
        ed->present = true;
        EstablishBackupFolder(ed);
    }
    std::vector<CaughtBox> Convert(const std::vector<std::string>& listed)
    {
        for (const std::string& n : listed)
            host.Add(n);
        return host.Convert(ed);
    }
    std::vector<CaughtBox> Restore()
    {
        BoxCatcher catcher;
        RestoreAndShow(ed, host.wnd);
        return catcher.boxes;
    }
    bool TickShown() const { return (GetWindowLongA(host.tick, GWL_STYLE) & WS_VISIBLE) != 0; }
};

// A restore of the one backup, CITY.R8.
const CaughtBox kRestored = Restored(1);

struct LinkCase {
    const char* what;
    // Makes the files and links; returns the boxes the action shows.
    std::function<std::vector<CaughtBox>(Place&)> setup;
    bool restore;  // a restore, else a conversion run of CITY.R8
    // Checks of the simulator's own folders afterwards.
    std::function<void(Place&)> check;
};

std::vector<LinkCase> Cases()
{
    std::vector<LinkCase> cases;
    cases.push_back({ "a conversion: the texture folder is a link",
                      [](Place& p) {
                          EXPECT_TRUE(MakeLink(p.textures, p.elsewhere));
                          p.Open();
                          return std::vector<CaughtBox>{
                              { "Link Error",
                                "ERROR : The texture folder " + p.textures +
                                    " is a link to another place, so nothing was converted.",
                                MB_ICONINFORMATION, NULL }
                          };
                      },
                      false, [](Place& p) { EXPECT_FALSE(p.TickShown()); } });
    cases.push_back({ "a conversion: the backup folder is a link",
                      [](Place& p) {
                          MakeDir(p.textures);
                          WriteFileBytes(p.textures + "\\CITY.R8", MakeTexture(kTextureSize, 2));
                          EXPECT_TRUE(MakeLink(p.backup, p.elsewhere));
                          p.Open();
                          return std::vector<CaughtBox>{
                              { "Link Error",
                                "ERROR : The backup folder " + p.backup +
                                    " is a link to another place, so nothing was converted.",
                                MB_ICONINFORMATION, NULL }
                          };
                      },
                      false,
                      [](Place& p) {
                          EXPECT_EQ(Read(p.textures + "\\CITY.R8"), MakeTexture(kTextureSize, 2));
                          EXPECT_FALSE(p.TickShown());
                      } });
    // A conversion of a texture that is itself a link is not in the table:
    // Wine shows a link to a file as a plain file, and its MoveFile renames
    // the file the link points to. Windows shows the link as a reparse point
    // on the opened handle, and the run refuses it before moving anything.
    cases.push_back({ "a conversion: the simulator's folder reached through a link",
                      [](Place& p) {
                          std::string real = p.tmp / "Moved";
                          MakeDir(real);
                          MakeDir(real + "\\Texture");
                          WriteFileBytes(real + "\\Texture\\CITY.R8", MakeTexture(kTextureSize, 3));
                          EXPECT_TRUE(MakeLink(p.install + "2", real));
                          p.install += "2";
                          p.textures = p.install + "\\Texture";
                          p.backup = p.textures + "\\FlikBack";
                          p.Open();
                          return std::vector<CaughtBox>{ kDone };
                      },
                      false,
                      [](Place& p) {
                          EXPECT_EQ(Read(p.textures + "\\CITY.R8"),
                                    Remapped(MakeTexture(kTextureSize, 3)));
                          EXPECT_EQ(Read(p.backup + "\\CITY.R8"), MakeTexture(kTextureSize, 3));
                      } });
    // The install folder's value spelt in other letters than the stored
    // backup folder (c:\fs98 against C:\FS98\Texture\FlikBack): the same
    // folders to the system, so the same link is allowed.
    cases.push_back(
        { "a conversion: reached through a link, the install folder spelt in small letters",
          [](Place& p) {
              std::string real = p.tmp / "Moved";
              MakeDir(real);
              MakeDir(real + "\\Texture");
              MakeDir(real + "\\Texture\\FlikBack");
              WriteFileBytes(real + "\\Texture\\CITY.R8", MakeTexture(kTextureSize, 8));
              EXPECT_TRUE(MakeLink(p.install + "2", real));
              p.install += "2";
              p.textures = p.install + "\\Texture";
              p.backup = p.textures + "\\FlikBack";
              RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", p.backup);
              std::string small = p.install;
              CharLowerA(&small[0]);
              EXPECT_NE(small, p.install);
              p.install = small;
              p.Open();
              return std::vector<CaughtBox>{ kDone };
          },
          false,
          [](Place& p) {
              EXPECT_EQ(Read(p.textures + "\\CITY.R8"), Remapped(MakeTexture(kTextureSize, 8)));
              EXPECT_EQ(Read(p.backup + "\\CITY.R8"), MakeTexture(kTextureSize, 8));
          } });
    cases.push_back({ "a restore: the simulator's folder reached through a link",
                      [](Place& p) {
                          std::string real = p.tmp / "Moved";
                          MakeDir(real);
                          MakeDir(real + "\\Texture");
                          EXPECT_TRUE(MakeLink(p.install + "2", real));
                          p.install += "2";
                          p.textures = p.install + "\\Texture";
                          p.backup = p.textures + "\\FlikBack";
                          p.Open();
                          WriteFileBytes(p.backup + "\\CITY.R8", MakeTexture(kTextureSize, 7));
                          WriteFileBytes(p.textures + "\\CITY.R8",
                                         Remapped(MakeTexture(kTextureSize, 7)));
                          return std::vector<CaughtBox>{ kRestored };
                      },
                      true,
                      [](Place& p) {
                          EXPECT_EQ(Read(p.textures + "\\CITY.R8"), MakeTexture(kTextureSize, 7));
                          EXPECT_EQ(ListFiles(p.textures), std::vector<std::string>{ "CITY.R8" });
                      } });
    cases.push_back({ "a restore: the texture is a link to a file elsewhere",
                      [](Place& p) {
                          MakeDir(p.textures);
                          p.Open();
                          WriteFileBytes(p.backup + "\\CITY.R8", MakeTexture(kTextureSize, 4));
                          // A link to a file that a restore would replace: the converted
                          // backup, so that only the link decides.
                          WriteFileBytes(p.elsewhere + "\\LINKED.R8",
                                         Remapped(MakeTexture(kTextureSize, 4)));
                          EXPECT_TRUE(MakeLink(p.textures + "\\CITY.R8",
                                               p.elsewhere + "\\LINKED.R8"));
                          return std::vector<CaughtBox>{ kRestored };
                      },
                      true,
                      [](Place& p) {
                          // The link itself replaced by the restored texture.
                          EXPECT_EQ(Read(p.textures + "\\CITY.R8"), MakeTexture(kTextureSize, 4));
                          EXPECT_EQ(ListFiles(p.textures), std::vector<std::string>{ "CITY.R8" });
                      } });
    cases
        .push_back({ "a restore: the texture folder is a link",
                     [](Place& p) {
                         EXPECT_TRUE(MakeLink(p.textures, p.elsewhere));
                         // Its backups kept in a folder of their own.
                         std::string kept = p.tmp / "Kept";
                         MakeDir(kept);
                         WriteFileBytes(kept + "\\CITY.R8", MakeTexture(kTextureSize, 5));
                         RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", kept);
                         p.Open();
                         return std::vector<CaughtBox>{
                             { "Link Error",
                               "ERROR : The texture folder " + p.install +
                                   "\\Texture is a link to another place, so nothing was restored.",
                               MB_ICONERROR, NULL }
                         };
                     },
                     true, [](Place&) {} });
    cases.push_back({ "a restore: the backup folder is a link",
                      [](Place& p) {
                          MakeDir(p.textures);
                          WriteFileBytes(p.textures + "\\CITY.R8", MakeTexture(kTextureSize, 6));
                          EXPECT_TRUE(MakeLink(p.backup, p.elsewhere));
                          p.Open();
                          return std::vector<CaughtBox>{
                              { "Link Error",
                                "ERROR : The backup folder " + p.backup +
                                    " is a link to another place, so nothing was restored.",
                                MB_ICONERROR, NULL }
                          };
                      },
                      true,
                      [](Place& p) {
                          EXPECT_EQ(Read(p.textures + "\\CITY.R8"), MakeTexture(kTextureSize, 6));
                      } });
    return cases;
}

TEST(Links, RefusedOrNeverFollowed)
{
    for (const LinkCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        RegistrySandbox sandbox;
        Place p;
        std::vector<CaughtBox> want = c.setup(p);
        std::map<std::string, std::string> before = FolderTree(p.elsewhere);
        ASSERT_FALSE(before.empty());
        ExpectBoxes(c.restore ? p.Restore() : p.Convert({ "CITY.R8" }), want, p.host.wnd);
        EXPECT_EQ(FolderTree(p.elsewhere), before) << "the place a link points to was changed";
        c.check(p);
    }
}

// A folder on the way that another program holds open without sharing could
// be swapped once it lets go: nothing is done, and the user is told which
// folder is in use. (Wine answers such an open with a sharing violation.)
TEST(Links, AFolderInUseOnTheWayStopsEverything)
{
    struct Case {
        const char* what;
        bool restore;
        std::string Place::*held;
        std::string Place::*named;  // the folder the box names
    };
    const Case cases[] = {
        { "a conversion, the install folder in use", false, &Place::install, &Place::textures },
        { "a conversion, the backup folder in use", false, &Place::backup, &Place::backup },
        { "a restore, the texture folder in use", true, &Place::textures, &Place::backup },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistrySandbox sandbox;
        Place p;
        MakeDir(p.textures);
        p.Open();
        const std::string original = MakeTexture(kTextureSize, 30);
        const std::string texture = c.restore ? Remapped(original) : original;
        ASSERT_TRUE(WriteFileBytes(p.textures + "\\CITY.R8", texture));
        if (c.restore) {
            ASSERT_TRUE(WriteFileBytes(p.backup + "\\CITY.R8", original));
        }
        std::map<std::string, std::string> before = FolderTree(p.install);
        HANDLE held = CreateFileA((p.*c.held).c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, NULL);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const std::string folder = p.*c.named == p.backup ? "backup" : "texture";
        std::vector<CaughtBox> boxes = c.restore ? p.Restore() : p.Convert({ "CITY.R8" });
        CloseHandle(held);
        ExpectBoxes(boxes,
                    { { "Folder Error",
                        "ERROR : The " + folder + " folder " + p.*c.named +
                            " is in use and could not be held, so nothing was " +
                            (c.restore ? "restored." : "converted."),
                        (UINT)(c.restore ? MB_ICONERROR : MB_ICONINFORMATION), NULL } },
                    p.host.wnd);
        EXPECT_TRUE(FolderTree(p.install) == before) << "a file below the install folder changed";
        EXPECT_FALSE(p.TickShown());
    }
}

// Opening the conversion dialog sets up the backup folder. With the texture
// folder a link, nothing may be made where it points; the picture of that
// place is taken before the dialog opens.
TEST(Links, ConversionDialogMakesNothingThroughALinkedTextureFolder)
{
    RegistrySandbox sandbox;
    Place p;
    ASSERT_TRUE(RegisterMainClass(GetModuleHandleA(NULL)));
    ASSERT_TRUE(MakeLink(p.textures, p.elsewhere));
    std::map<std::string, std::string> before = FolderTree(p.elsewhere);
    CopyText(p.ed->installFolder, sizeof p.ed->installFolder, p.install.c_str());
    p.ed->present = true;
    BoxCatcher catcher;
    bool opened = false;
    catcher.onDialog = [&](HWND dlg) {
        opened = true;
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_TRUE(OpenConversionDialog(p.ed, p.host.wnd));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(catcher.boxes.empty()) << ShowBoxes(catcher.boxes);
    EXPECT_EQ(FolderTree(p.elsewhere), before) << "a folder was made through the link";
    // A folder that is not there is not remembered either.
    DWORD type = 0;
    std::string data;
    EXPECT_FALSE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path", &type, &data)) << data;
}

// Names that carry path parts, in the conversion list or in the backup
// folder (a Linux disk can hold such names, and Wine lists them as they
// are), are refused by name: nothing outside the two folders is touched.
TEST(Links, NamesWithPathPartsReachNothing)
{
    RegistrySandbox sandbox;
    Place p;
    MakeDir(p.textures);
    p.Open();
    ASSERT_TRUE(DirExists(p.backup));
    // What the names would reach: a texture beside the Texture folder, and
    // a missing one above the install folder that a recovery would write.
    const std::string beside = p.install + "\\VICTIM.R8";
    const std::string above = p.tmp / "VICTIM.R8";
    WriteFileBytes(beside, MakeTexture(kTextureSize, 20));
    WriteFileBytes(p.textures + "\\CITY.R8", MakeTexture(kTextureSize, 21));
    const std::string fromLinux = "..\\..\\VICTIM.R8";
    std::string source = p.tmp / "whole.r8";
    WriteFileBytes(source, MakeTexture(kTextureSize, 22));
    std::string cmd = "/bin/cp \"" + UnixPath(source) + "\" \"" + UnixPath(p.backup) + "/" +
                      fromLinux + "\"";
    ASSERT_TRUE(RunUnix(cmd, [&] { return !ListFiles(p.backup).empty(); })) << cmd;
    DeleteFileA(source.c_str());
    std::map<std::string, std::string> install = FolderTree(p.install);

    // The recovery first, then the list in its (sorted) order: three boxes,
    // then the final one naming all five as they are.
    CaughtBox end = Partly(1, 6);
    end.text += "\n\nNot converted: " + fromLinux +
                ", .., ..\\VICTIM.R8, \\VICTIM.R8, C:VICTIM.R8.";
    ExpectBoxes(p.Convert({ "..\\VICTIM.R8", "CITY.R8", "C:VICTIM.R8", "\\VICTIM.R8", ".." }),
                { About("File not found Error",
                        "ERROR : The file " + fromLinux + "could not be opened."),
                  About("File not found Error", "ERROR : The file ..could not be opened."),
                  About("File not found Error",
                        "ERROR : The file ..\\VICTIM.R8could not be opened."),
                  end },
                p.host.wnd);
    EXPECT_FALSE(FileExists(above));
    EXPECT_EQ(Read(beside), MakeTexture(kTextureSize, 20));
    EXPECT_EQ(Read(p.textures + "\\CITY.R8"), Remapped(MakeTexture(kTextureSize, 21)));
    EXPECT_EQ(Read(p.backup + "\\CITY.R8"), MakeTexture(kTextureSize, 21));
    // Only CITY.R8 changed below the install folder, as the run moved it.
    std::map<std::string, std::string> now = FolderTree(p.install);
    install["Texture\\CITY.R8"] = now["Texture\\CITY.R8"];
    install["Texture\\FlikBack\\CITY.R8"] = now["Texture\\FlikBack\\CITY.R8"];
    EXPECT_EQ(now, install);
}

}  // namespace
