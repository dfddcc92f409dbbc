// The real program in a prefix whose ANSI code page is 949 (Korean), where
// the superscript one, two and three are characters of two bytes (A9 F6,
// A9 F7, A9 F8): COM<sup1>.R8 and LPT<sup2>.R8 name ports on Windows, whose
// read may never return. A run and a restore report them as files that
// could not be opened and never open them: under Wine they are plain files,
// so one that was opened would be converted or copied back. Run by
// tests/codepages/codepage.sh in a prefix of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../resources/resource.h"
#include "codepage_support.h"
#include "driver.h"
#include "program_support.h"
#include "support.h"

using namespace codepages;
using namespace testsupport;
using e2e::Press;
using e2e::StartRestore;
using e2e::StartRun;
using e2e::Stedlite;

namespace {

// COM and LPT with the superscript one and two, in code page 949.
const char kCom1[] = "COM\xa9\xf6.R8";
const char kLpt2[] = "LPT\xa9\xf7.R8";

// FS98 in a fresh C:\FS98; the prefix's own registry pointed at it.
struct Install {
    RealRegistry registry;
    std::string install = "C:\\FS98";
    std::string textures = install + "\\Texture";
    std::string backup = textures + "\\FlikBack";
    std::string app = "C:\\App";
    Install()
    {
        Clear();
        MakeDir(install);
        MakeDir(textures);
        MakeDir(app);
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);
    }
    ~Install() { Clear(); }
    void Clear()
    {
        RemoveTree(install);
        RemoveTree(app);
    }
};

// The next `n` boxes, pressed one by one.
std::vector<CaughtBox> Boxes(Stedlite& app, int n)
{
    std::vector<CaughtBox> boxes;
    for (int i = 0; i < n; ++i) {
        CaughtBox box;
        if (!app.DismissMessageBox(&box))
            break;
        boxes.push_back(box);
    }
    return boxes;
}

// The two ports' boxes, in either order, each under `caption` with `icon`.
void ExpectPortBoxes(const std::vector<CaughtBox>& boxes, const char* caption,
                     const std::string& before, const std::string& after, UINT icon)
{
    ASSERT_EQ(boxes.size(), 2u) << ShowBoxes(boxes);
    std::set<std::string> texts;
    for (const CaughtBox& box : boxes) {
        EXPECT_EQ(box.caption, caption);
        EXPECT_STREQ(IconName(box.icon), IconName(icon));
        texts.insert(box.text);
    }
    EXPECT_TRUE(texts == (std::set<std::string>{ before + kCom1 + after, before + kLpt2 + after }))
        << ShowBoxes(boxes);
}

TEST(CodePage949, IsTheSystemCodePage)
{
    EXPECT_EQ(GetACP(), 949u);
    EXPECT_TRUE(IsDBCSLeadByte(0xA9));
}

TEST(CodePage949, PortsNamedWithSuperscriptDigitsAreNeverOpened)
{
    ASSERT_EQ(GetACP(), 949u);
    Install in;
    std::vector<std::string> names(kDefaultTextures, kDefaultTextures + 9);
    std::map<std::string, std::string> originals;
    unsigned seed = 1;
    for (const std::string& n : names) {
        originals[n] = MakeTexture(kTextureSize, seed++);
        ASSERT_TRUE(WriteFileBytes(in.textures + "\\" + n, originals[n]));
    }
    for (const char* port : { kCom1, kLpt2 }) {
        originals[port] = MakeTexture(kTextureSize, seed++);
        ASSERT_TRUE(WriteFileBytes(in.textures + "\\" + port, originals[port])) << port;
    }

    Stedlite app;
    ASSERT_TRUE(app.Start(in.app));
    // Listed by the folder like any other texture, and refused at the run.
    HWND dlg = e2e::ListAll(app, names.size() + 2, {});
    ASSERT_NE(dlg, (HWND)NULL) << "the two ports were not listed";
    StartRun(dlg);
    ExpectPortBoxes(Boxes(app, 2), "File not found Error", "ERROR : The file ",
                    "could not be opened.", MB_ICONINFORMATION);
    CaughtBox end = Partly(9, 11);
    ExpectBox(app, end.caption.c_str(), end.text, end.icon);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Read(in.textures + "\\" + n) == Remapped(originals[n])) << "not converted";
        EXPECT_TRUE(Read(in.backup + "\\" + n) == originals[n]) << "not backed up";
    }
    for (const char* port : { kCom1, kLpt2 }) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(Read(in.textures + "\\" + port) == originals[port]) << "opened by the run";
        EXPECT_FALSE(FileExists(in.backup + "\\" + port)) << "moved by the run";
    }
    Press(dlg, IDCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));

    // Backups of the ports beside the others, each texture its backup's
    // converted form, as a run would have left them: one opened would be
    // copied back.
    std::map<std::string, std::string> kept;
    for (const char* port : { kCom1, kLpt2 }) {
        kept[port] = MakeTexture(kTextureSize, seed++);
        ASSERT_TRUE(WriteFileBytes(in.backup + "\\" + port, kept[port]));
        ASSERT_TRUE(WriteFileBytes(in.textures + "\\" + port, Remapped(kept[port])));
    }
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    StartRestore(main);
    ExpectPortBoxes(Boxes(app, 2), kRestoreCaption, "ERROR : The file ", " could not be opened.",
                    MB_ICONERROR);
    ExpectBox(app, kRestoreCaption,
              "Restore operation completed, but 2 of 11 files could not be copied back.",
              MB_ICONWARNING);
    for (const std::string& n : names)
        EXPECT_TRUE(Read(in.textures + "\\" + n) == originals[n]) << n << " not restored";
    for (const char* port : { kCom1, kLpt2 }) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(Read(in.textures + "\\" + port) == Remapped(kept[port]))
            << "opened by the restore";
        EXPECT_TRUE(Read(in.backup + "\\" + port) == kept[port]) << "its backup was changed";
    }
    Exit(app, NULL);
}

}  // namespace
