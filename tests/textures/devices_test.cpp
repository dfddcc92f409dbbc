// A folder on the way of a run or a restore whose name the system takes for
// a device (a Linux folder "aux" is one under Wine, opened as the first
// serial port) is never opened: the way cannot be held, it is reported as
// such, and nothing is done. Device names among the files are in the
// conversion and restore tables.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

struct Place {
    TempDir tmp;
    Edition* ed = NULL;
    std::string install, textures;
    std::vector<std::pair<std::string, std::string>> planted;
    ListHost host;

    ~Place()
    {
        for (const auto& p : planted)
            EXPECT_TRUE(PlantedGone(p.first, p.second)) << p.second;
    }
    // FS98 in `folder` below the temporary folder: "aux" is made from the
    // Unix side, since the Windows calls would make the device.
    void Install(const std::string& folder)
    {
        ResetEditions();
        if (folder == "FS98") {
            MakeDir(tmp / folder);
        } else {
            EXPECT_TRUE(PlantFolder(tmp.path(), folder));
            planted.push_back({ tmp.path(), folder });
        }
        install = tmp / folder;
        textures = install + "\\Texture";
        ed = InstallEdition(EDITION_FS98, install);
        WriteFileBytes(textures + "\\CITY.R8", MakeTexture(kTextureSize, 1));
    }
    // A backup folder `name` in `parent`, made from the Unix side, holding
    // CITY.R8's original; on record as the edition's backup folder.
    std::string Backup(const std::string& parent, const std::string& name)
    {
        EXPECT_TRUE(PlantFolder(parent, name));
        planted.push_back({ parent, name });
        std::string folder = parent + "\\" + name;
        WriteFileBytes(folder + "\\CITY.R8", MakeTexture(kTextureSize, 2));
        RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", folder);
        return folder;
    }
};

struct DeviceCase {
    const char* what;
    bool restore;
    // Makes the folders; the one box the action shows.
    std::function<CaughtBox(Place&)> setup;
};

CaughtBox NotHeld(const std::string& which, const std::string& folder, const char* action,
                  UINT icon)
{
    return { "Folder Error",
             "ERROR : The " + which + " folder " + folder +
                 " is in use and could not be held, so nothing was " + action + ".",
             icon, NULL };
}

TEST(DeviceFolders, AreNeverOpenedAndNothingIsDone)
{
    const DeviceCase cases[] = {
        { "a run: the install folder is named as a device", false,
          [](Place& p) {
              p.Install("aux");
              EstablishBackupFolder(p.ed);
              return NotHeld("texture", p.textures, "converted", MB_ICONINFORMATION);
          } },
        { "a run: the backup folder is named as a device", false,
          [](Place& p) {
              p.Install("FS98");
              std::string backup = p.Backup(p.textures, "COM1");
              EstablishBackupFolder(p.ed);
              return NotHeld("backup", backup, "converted", MB_ICONINFORMATION);
          } },
        { "a restore: the backup folder is named as a device", true,
          [](Place& p) {
              p.Install("FS98");
              return NotHeld("backup", p.Backup(p.textures, "aux"), "restored", MB_ICONERROR);
          } },
        { "a restore: the install folder is named as a device", true,
          [](Place& p) {
              p.Install("Aux");
              MakeDir(p.tmp / "Kept");
              WriteFileBytes(p.tmp / "Kept\\CITY.R8", MakeTexture(kTextureSize, 2));
              RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", p.tmp / "Kept");
              return NotHeld("texture", p.textures, "restored", MB_ICONERROR);
          } },
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.what);
        RegistrySandbox sandbox;
        Place p;
        CaughtBox want = c.setup(p);
        std::vector<CaughtBox> boxes;
        if (c.restore) {
            BoxCatcher catcher;
            RestoreAndShow(p.ed, p.host.wnd);
            boxes = catcher.boxes;
        } else {
            p.host.Add("CITY.R8");
            boxes = p.host.Convert(p.ed);
        }
        ExpectBoxes(boxes, { want }, p.host.wnd);
        EXPECT_TRUE(Read(p.textures + "\\CITY.R8") == MakeTexture(kTextureSize, 1))
            << "CITY.R8 was changed";
        EXPECT_EQ(ListFiles(p.textures), std::vector<std::string>{ "CITY.R8" });
    }
}

}  // namespace
