// The real program, started as its own process in the test prefix and used
// from outside as a person would use it. Everything it leaves behind is then
// checked with the test's own file and registry calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "support.h"

using namespace testsupport;
using e2e::Press;
using e2e::Stedlite;

namespace {


TEST(RealProgram, StartsShowsItsWindowAndExitsWithZero)
{
    RealRegistry reg;
    TempDir tmp;
    Stedlite app;
    ASSERT_FALSE(StedliteExe().empty()) << "STEDLITE_EXE is not set";
    ASSERT_TRUE(app.Start(tmp.path()));
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(WindowText(main), "Remove Flickering Night Lights Program - FREEWARE");
    // Nothing installed: the edition buttons are off, Exit is on.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, 201)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, 204)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, 205)));
    PostMessageA(main, WM_COMMAND, 205, 0);
    EXPECT_EQ(app.WaitExit(), 0);
}

TEST(RealProgram, RemovesTheFlickerAndRestoresIt)
{
    RealRegistry reg;
    TempDir tmp;
    const std::string install = tmp / "FS98";
    const std::string textures = install + "\\Texture";
    MakeDir(install);
    MakeDir(textures);
    std::vector<std::string> originals;
    for (unsigned i = 0; i < 9; ++i) {
        originals.push_back(MakeTexture(65536, i + 1));
        ASSERT_TRUE(WriteFileBytes(textures + "\\" + kDefaultTextures[i], originals.back()));
    }
    RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);

    MakeDir(tmp / "app");
    Stedlite app;
    ASSERT_TRUE(app.Start(tmp / "app"));
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(main, 201)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, 202)));

    // Remove the flicker.
    PostMessageA(main, WM_COMMAND, 201, 0);
    HWND dlg = app.WaitWindow("Remove Flicker from FS98 Texture Files");
    ASSERT_NE(dlg, (HWND)NULL);
    std::vector<std::string> want(kDefaultTextures, kDefaultTextures + 9);
    EXPECT_EQ(RemoteListItems(GetDlgItem(dlg, 222)), want);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 666)));
    Press(dlg, 220);
    CaughtBox box;
    ASSERT_TRUE(app.DismissMessageBox(&box));
    EXPECT_EQ(box.caption, "Task Completed");
    EXPECT_EQ(box.text, "Night light flicker removed.");
    EXPECT_STREQ(IconName(box.icon), "information");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 666)));
    Press(dlg, 2);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));

    const std::string backup = textures + "\\FlikBack";
    for (unsigned i = 0; i < 9; ++i) {
        SCOPED_TRACE(kDefaultTextures[i]);
        std::string now, kept;
        ASSERT_TRUE(ReadFileBytes(textures + "\\" + kDefaultTextures[i], &now));
        ASSERT_TRUE(ReadFileBytes(backup + "\\" + kDefaultTextures[i], &kept));
        EXPECT_TRUE(now == Remapped(originals[i]));
        EXPECT_TRUE(kept == originals[i]);
    }
    EXPECT_EQ(ListFiles(backup), want);
    DWORD type = 0;
    std::string stored;
    ASSERT_TRUE(RegistrySandbox::GetRaw(HKEY_USERS, kSettingsKey, "Path", &type, &stored));
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(std::string(stored.c_str()), backup);

    // Put it back.
    PostMessageA(main, WM_COMMAND, 203, 0);
    ASSERT_TRUE(app.DismissMessageBox(&box));
    EXPECT_EQ(box.caption, "Restore Flicker files");
    EXPECT_EQ(box.text, "Restore operation completed.");
    EXPECT_STREQ(IconName(box.icon), "information");
    for (unsigned i = 0; i < 9; ++i) {
        std::string now;
        ASSERT_TRUE(ReadFileBytes(textures + "\\" + kDefaultTextures[i], &now));
        EXPECT_TRUE(now == originals[i]) << kDefaultTextures[i];
    }

    PostMessageA(main, WM_COMMAND, 205, 0);
    EXPECT_EQ(app.WaitExit(), 0);
}

}  // namespace
