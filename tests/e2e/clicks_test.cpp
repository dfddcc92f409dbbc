// The real program over many failures at once: however many files fail, a
// run or a restore asks for four clicks at most, a run that converted
// nothing shows no sign of success, and every name a job left is within
// reach.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;
using e2e::OpenFs98Dialog;
using e2e::Press;
using e2e::PressExit;
using e2e::StartRestore;
using e2e::StartRun;
using e2e::Stedlite;

namespace {

// An FS98 install with the nine default textures, each `size` bytes, and
// the program started on it.
struct Install {
    RealRegistry reg;
    TempDir tmp;
    std::string textures, backup;
    std::vector<std::string> originals;
    Stedlite app;
    HWND main = NULL;

    explicit Install(size_t size)
    {
        const std::string install = tmp / "FS98";
        textures = install + "\\Texture";
        backup = textures + "\\FlikBack";
        MakeDir(install);
        MakeDir(textures);
        for (unsigned i = 0; i < 9; ++i) {
            originals.push_back(MakeTexture(size, i + 1));
            EXPECT_TRUE(WriteFileBytes(textures + "\\" + kDefaultTextures[i], originals.back()));
        }
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);
        MakeDir(tmp / "app");
        EXPECT_TRUE(app.Start(tmp / "app"));
        main = app.WaitMainWindow();
    }

    // Every box until the one whose text starts with `end`, pressed OK,
    // and then no other: the boxes in order.
    std::vector<CaughtBox> BoxesUntil(const std::string& end)
    {
        std::vector<CaughtBox> boxes;
        CaughtBox box;
        while (boxes.size() < 12 && app.DismissMessageBox(&box)) {
            boxes.push_back(box);
            if (box.text.compare(0, end.size(), end) == 0)
                break;
        }
        HWND more = NULL;
        EXPECT_FALSE(app.WaitMessageBox(&box, &more, 1500)) << "a box after the last: " << box.text;
        return boxes;
    }
};

TEST(RealProgram, ARunOfNineShortTexturesShowsNoSignOfSuccess)
{
    Install in(1000);
    ASSERT_NE(in.main, (HWND)NULL);
    HWND dlg = OpenFs98Dialog(in.app, in.main);
    ASSERT_NE(dlg, (HWND)NULL);
    StartRun(dlg);
    std::vector<CaughtBox> boxes = in.BoxesUntil("Night light flicker removed");
    ASSERT_EQ(boxes.size(), 4u) << ShowBoxes(boxes);
    for (size_t i = 0; i < 3; ++i)
        ExpectBox(boxes[i], { "Size Error",
                              std::string("ERROR : The file ") + kDefaultTextures[i] +
                                  " is shorter than 65,536 bytes.",
                              MB_ICONINFORMATION, dlg });
    // No "Task Completed", no information icon, no tick: a warning naming
    // all nine, in the list's order.
    std::string all;
    for (const char* name : kDefaultTextures)
        all += (all.empty() ? "" : ", ") + std::string(name);
    ExpectBox(boxes[3],
              { "Nothing Converted",
                "Night light flicker removed from 0 of 9 textures.\n\nNot converted: " + all + ".",
                MB_ICONWARNING, dlg });
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, kTick)));
    for (unsigned i = 0; i < 9; ++i) {
        std::string now;
        ASSERT_TRUE(ReadFileBytes(in.textures + "\\" + kDefaultTextures[i], &now));
        EXPECT_TRUE(now == in.originals[i]) << kDefaultTextures[i];
    }
    EXPECT_TRUE(ListFiles(in.backup).empty());
    Press(dlg, IDCANCEL);
    PressExit(in.app.WaitMainWindow());
    EXPECT_EQ(in.app.WaitExit(), 0);
}

TEST(RealProgram, ARestoreCountsTheNineChangedFilesApartAndAsksForFourClicks)
{
    Install in(65536);
    ASSERT_NE(in.main, (HWND)NULL);
    HWND dlg = OpenFs98Dialog(in.app, in.main);
    ASSERT_NE(dlg, (HWND)NULL);
    StartRun(dlg);
    std::vector<CaughtBox> boxes = in.BoxesUntil("Night light flicker removed");
    ASSERT_EQ(boxes.size(), 1u) << ShowBoxes(boxes);
    EXPECT_EQ(boxes[0].text, "Night light flicker removed.");
    Press(dlg, IDCANCEL);
    ASSERT_NE(in.app.WaitMainWindow(), (HWND)NULL);

    // An add-on puts textures of its own over all nine converted ones.
    std::vector<std::string> addOn;
    for (unsigned i = 0; i < 9; ++i) {
        addOn.push_back(MakeTexture(65536, 100 + i));
        ASSERT_TRUE(WriteFileBytes(in.textures + "\\" + kDefaultTextures[i], addOn.back()));
    }
    StartRestore(in.main);
    boxes = in.BoxesUntil("Restore operation completed");
    ASSERT_EQ(boxes.size(), 4u) << ShowBoxes(boxes);
    std::vector<std::string> named;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i].caption, kRestoreCaption);
        EXPECT_STREQ(IconName(boxes[i].icon), "error");
        EXPECT_EQ(boxes[i].owner, in.main);
        for (const char* name : kDefaultTextures)
            if (boxes[i].text == std::string("ERROR : The file ") + name +
                                     " was changed after it was converted, so it was not restored.")
                named.push_back(name);
    }
    EXPECT_EQ(named.size(), 3u) << ShowBoxes(boxes);
    // The last names all nine, the three above among them.
    const FinalBox final = SplitFinal(boxes[3].text);
    EXPECT_EQ(boxes[3].caption, kRestoreCaption);
    EXPECT_STREQ(IconName(boxes[3].icon), "warning");
    // Counted as changed since they were converted, not as files that
    // could not be copied back: closing the simulator would not help.
    EXPECT_EQ(final.end, "Restore operation completed, but 9 of 9 files had been changed since "
                         "they were converted, so they were left as they are.");
    EXPECT_FALSE(final.offers);
    EXPECT_EQ(boxes[3].text.find("\n\nNot copied back: "), final.end.size()) << boxes[3].text;
    std::vector<std::string> listed = final.names;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, DefaultTextures()) << boxes[3].text;
    EXPECT_EQ(final.more, 0);
    for (size_t i = 0; i < named.size() && final.names.size() >= 3; ++i)
        EXPECT_EQ(final.names[i], named[i]);
    for (unsigned i = 0; i < 9; ++i) {
        std::string now, kept;
        ASSERT_TRUE(ReadFileBytes(in.textures + "\\" + kDefaultTextures[i], &now));
        ASSERT_TRUE(ReadFileBytes(in.backup + "\\" + kDefaultTextures[i], &kept));
        EXPECT_TRUE(now == addOn[i]) << kDefaultTextures[i];
        EXPECT_TRUE(kept == in.originals[i]) << kDefaultTextures[i];
    }
    PressExit(in.main);
    EXPECT_EQ(in.app.WaitExit(), 0);
}

// Fifty short textures: the final box names twenty and asks whether to show
// the whole list; Yes opens it over the conversion dialog with all fifty in
// the run's order, Ctrl+A selects them, Ctrl+C puts them on the clipboard
// as text, one a line, and Esc closes it.
TEST(RealProgram, ARunLeavingFiftyOffersTheWholeListAndCopiesIt)
{
    Install in(1000);
    ASSERT_NE(in.main, (HWND)NULL);
    for (int i = 0; i < 41; ++i) {
        char name[16];
        snprintf(name, sizeof name, "\\S%02d.R8", i);
        ASSERT_TRUE(WriteFileBytes(in.textures + name, MakeTexture(1000, 30 + i)));
    }
    HWND dlg = e2e::ListAll(in.app, 50, {});
    ASSERT_NE(dlg, (HWND)NULL);
    // The run goes through the list in its order.
    const std::vector<std::string> order = RemoteListItems(GetDlgItem(dlg, kConvertList));
    ASSERT_EQ(order.size(), 50u);
    Press(dlg, kConvertRunButton);
    CaughtBox box;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(in.app.DismissMessageBox(&box));
        EXPECT_EQ(box.caption, "Size Error");
    }
    HWND final = NULL;
    ASSERT_TRUE(in.app.WaitMessageBox(&box, &final));
    std::string twenty;
    for (size_t i = 0; i < 20; ++i)
        twenty += (i > 0 ? ", " : "") + order[i];
    ExpectBox(box, { "Nothing Converted",
                     "Night light flicker removed from 0 of 50 textures.\n\nNot converted: " +
                         twenty + " and 30 more.\n\nShow the whole list?",
                     MB_ICONWARNING, dlg });
    EXPECT_NE(GetDlgItem(final, IDYES), (HWND)NULL);
    EXPECT_NE(GetDlgItem(final, IDNO), (HWND)NULL);
    EXPECT_EQ(GetDlgItem(final, IDOK), (HWND)NULL);
    PostMessageA(final, WM_COMMAND, IDYES, 0);
    DWORD start = GetTickCount();
    while (IsWindow(final) && GetTickCount() - start < 5000)
        Sleep(5);

    // Under the final box's caption, owned by the dialog the run was in.
    HWND names = in.app.WaitWindow("Nothing Converted");
    ASSERT_NE(names, (HWND)NULL);
    EXPECT_FALSE(IsMessageBox(names));
    EXPECT_EQ(GetWindow(names, GW_OWNER), dlg);
    HWND list = GetDlgItem(names, 450);
    EXPECT_EQ(RemoteListItems(list), order);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 0);

    EmptyClipboardNow();
    std::string all;
    for (const std::string& name : order)
        all += name + "\r\n";
    SetForegroundWindow(names);
    PressKeys({ VK_CONTROL, 'A' });
    PressKeys({ VK_CONTROL, 'C' });
    EXPECT_TRUE(PumpUntil([&] { return ClipboardText() == all; }, 5000))
        << "clipboard: \"" << ClipboardText() << "\"";
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 50);
    PressKeys({ VK_ESCAPE });
    start = GetTickCount();
    while (IsWindow(names) && GetTickCount() - start < 5000)
        Sleep(5);
    EXPECT_FALSE(IsWindow(names));
    HWND more = NULL;
    EXPECT_FALSE(in.app.WaitMessageBox(&box, &more, 1500)) << "a box after the list: " << box.text;
    for (unsigned i = 0; i < 9; ++i) {
        std::string now;
        ASSERT_TRUE(ReadFileBytes(in.textures + "\\" + kDefaultTextures[i], &now));
        EXPECT_TRUE(now == in.originals[i]) << kDefaultTextures[i];
    }
    EXPECT_TRUE(ListFiles(in.backup).empty());
    Press(dlg, IDCANCEL);
    PressExit(in.app.WaitMainWindow());
    EXPECT_EQ(in.app.WaitExit(), 0);
}

}  // namespace
