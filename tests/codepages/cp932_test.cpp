// The real program in a prefix whose ANSI code page is 932 (Japanese), where
// the second byte of many characters is the byte of a backslash: the install
// below C:\Game<so><fu><to>\FS98 ("so" is 83 5C) is held, checked and
// converted like any other, and a texture named <so><ra>.R8 converts like
// any add-on. Run by tests/codepages/codepage.sh in a prefix of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../resources/resource.h"
#include "codepage_support.h"
#include "driver.h"
#include "program_support.h"
#include "support.h"

using namespace codepages;
using namespace testsupport;
using e2e::OpenFs98Dialog;
using e2e::Press;
using e2e::StartRestore;
using e2e::StartRun;
using e2e::Stedlite;

namespace {

const size_t kWhole = 65536;
// C:\Game<so><fu><to> in code page 932, and the add-on <so><ra>.R8.
const char kParent[] = "C:\\Game\x83\x5c\x83\x74\x83\x67";
const char kSora[] = "\x83\x5c\x83\x89.R8";

// FS98 below the parent, fresh; the prefix's own registry pointed at it.
struct Below {
    std::string install, textures, backup, app;
    Below()
    {
        Clear();
        install = std::string(kParent) + "\\FS98";
        textures = install + "\\Texture";
        backup = textures + "\\FlikBack";
        app = std::string(kParent) + "\\app";
        MakeDir(kParent);
        MakeDir(install);
        MakeDir(app);
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);
    }
    ~Below() { Clear(); }
    void Clear()
    {
        RegistrySandbox::DeleteTree(HKEY_LOCAL_MACHINE, kFs98Key);
        RegistrySandbox::DeleteTree(HKEY_USERS, kSettingsKey);
        RemoveTree(kParent);
        RemoveTree("C:\\Elsewhere");
    }
};

TEST(CodePage932, IsTheSystemCodePage)
{
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x83));
}

TEST(CodePage932, RunAndRestoreBelowAFolderWhoseNameEndsInTheBackslashByte)
{
    ASSERT_EQ(GetACP(), 932u);
    Below b;
    MakeDir(b.textures);
    std::vector<std::string> names(kDefaultTextures, kDefaultTextures + 9);
    names.push_back(kSora);
    std::map<std::string, std::string> originals;
    unsigned seed = 1;
    for (const std::string& n : names) {
        originals[n] = MakeTexture(kWhole, seed++);
        ASSERT_TRUE(WriteFileBytes(b.textures + "\\" + n, originals[n]));
    }

    Stedlite app;
    ASSERT_TRUE(app.Start(b.app));
    HWND dlg = e2e::ListAll(app, names.size(), {});
    ASSERT_NE(dlg, (HWND)NULL) << "the add-on was not listed";
    StartRun(dlg);
    ExpectBox(app, kRunEndCaption, "Night light flicker removed.", MB_ICONINFORMATION);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Read(b.textures + "\\" + n) == Remapped(originals[n])) << "not converted";
        EXPECT_TRUE(Read(b.backup + "\\" + n) == originals[n]) << "not backed up";
    }
    DWORD type = 0;
    std::string stored;
    ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path", &type, &stored));
    EXPECT_EQ(std::string(stored.c_str()), b.backup);
    Press(dlg, IDCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));

    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    StartRestore(main);
    ExpectBox(app, kRestoreCaption, Restored((int)names.size()).text, MB_ICONINFORMATION);
    for (const std::string& n : names)
        EXPECT_TRUE(Read(b.textures + "\\" + n) == originals[n]) << "not restored";
    Exit(app, NULL);
}

// Split at the backslash byte, the way to the Texture folder would name no
// folder and so count as held with nothing on it: the link would be
// followed and the backup folder made where it points.
TEST(CodePage932, ALinkedTextureFolderThereIsRefused)
{
    ASSERT_EQ(GetACP(), 932u);
    Below b;
    const std::string elsewhere = "C:\\Elsewhere";
    MakeDir(elsewhere);
    WriteFileBytes(elsewhere + "\\CITY.R8", MakeTexture(kWhole, 20));
    ASSERT_TRUE(MakeLink(b.textures, elsewhere));
    const std::map<std::string, std::string> before = FolderTree(elsewhere);

    Stedlite app;
    ASSERT_TRUE(app.Start(b.app));
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    HWND dlg = OpenFs98Dialog(app, main);
    ASSERT_NE(dlg, (HWND)NULL);
    StartRun(dlg);
    ExpectBox(app, "Link Error",
              "ERROR : The texture folder " + b.textures +
                  " is a link to another place, so nothing was converted.",
              MB_ICONINFORMATION);
    Exit(app, dlg);
    EXPECT_TRUE(FolderTree(elsewhere) == before) << "something was made where the link points";
    RunUnix("/bin/rm \"" + UnixPath(b.textures) + "\"",
            [&] { return GetFileAttributesA(b.textures.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

}  // namespace
