// The add-textures dialog: what it lists, what it adds, the names it refuses.
#include "dialog_fixture.h"

using namespace dlgfixture;

namespace {

// ---- add-textures dialog -----------------------------------------------------------

int IndexOf(const std::vector<std::string>& items, const std::string& upper)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (Upper(items[i]) == upper)
            return (int)i;
    return -1;
}

// A picked name already on the list, in whatever case, is not added again,
// so that a run's counts are counts of distinct files.
TEST_F(DialogTest, AddTexturesAddsOnlyNamesNotListedYet)
{
    // Only city.r8 of the defaults is there, spelt in lower case, with a
    // read-only texture and a file that is no texture.
    const std::string fs98 = Fs98({ "city.r8", "extra.r8", "locked.r8" });
    WriteFileBytes(fs98 + "\\Texture\\notes.txt", "x");
    SetFileAttributesA((fs98 + "\\Texture\\locked.r8").c_str(), FILE_ATTRIBUTE_READONLY);
    StartMain();
    char cwdBefore[MAX_PATH] = "", cwdAfter[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, cwdBefore);

    HWND dlg = NULL, add = NULL;
    Script s;
    s.Then(WaitDialog(kConvCaption, &dlg));
    s.Then(Click(&dlg, IDC_ADD_TEXTURES));
    s.Then(WaitDialog(kAddCaption, &add));
    s.Then(Do([&] {
        EXPECT_EQ(GetWindow(add, GW_OWNER), dlg);
        EXPECT_EQ(WindowText(GetDlgItem(add, IDC_STATIC)), " FS98 Texture files ");
        ExpectStaticsFit(add);
        std::vector<std::string> listed = Items(add, IDC_ADD_LIST);
        std::vector<std::string> upper;
        for (const std::string& n : listed)
            upper.push_back(Upper(n));
        std::vector<std::string> want = { "CITY.R8", "EXTRA.R8", "LOCKED.R8" };
        EXPECT_EQ(upper, want);
        SelectEntries(add, IDC_ADD_LIST,
                      { IndexOf(listed, "CITY.R8"), IndexOf(listed, "EXTRA.R8") });
    }));
    s.Then(Click(&add, IDOK));
    s.Then(WaitGone(&add));
    s.Then(Do([&] {
        std::vector<std::string> want = kDefaults;
        want.insert(want.begin() + 4, "EXTRA.R8");
        EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), want);
    }));
    // Everything picked the second time: only the one name not listed yet goes in.
    s.Then(Click(&dlg, IDC_ADD_TEXTURES));
    s.Then(WaitDialog(kAddCaption, &add));
    s.Then(Do([&] { SelectAll(add, IDC_ADD_LIST); }));
    s.Then(Click(&add, IDOK));
    s.Then(WaitGone(&add));
    s.Then(Do([&] {
        std::vector<std::string> want = kDefaults;
        want.insert(want.begin() + 4, "EXTRA.R8");
        want.insert(want.begin() + 6, "LOCKED.R8");
        EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), want);
    }));
    s.Then(Click(&dlg, IDC_CONVERT_RUN));
    // Eight missing defaults: the first three boxes, then the end naming all.
    s.Then(WaitBoxes(catcher_, 4));
    s.Then(WaitIdle(&dlg));
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98));

    GetCurrentDirectoryA(MAX_PATH, cwdAfter);
    EXPECT_STREQ(cwdAfter, cwdBefore) << "the listing left the current folder changed";
    ASSERT_EQ(catcher_.boxes.size(), 4u);
    std::string missing;
    for (const std::string& name : kDefaults)
        if (name != "CITY.R8")
            missing += (missing.empty() ? "" : ", ") + name;
    for (size_t i = 0; i + 1 < catcher_.boxes.size(); ++i) {
        EXPECT_EQ(catcher_.boxes[i].caption, "File not found Error");
        EXPECT_EQ(catcher_.boxes[i].text.find(" CITY.R8"), std::string::npos)
            << catcher_.boxes[i].text;
    }
    ExpectBox(catcher_.boxes.back(), { kRunEndCaption,
                                       "Night light flicker removed from 3 of 11 textures.\n\n"
                                       "Not converted: " +
                                           missing + ".",
                                       MB_ICONWARNING, dlg });
    ExpectConverted(fs98, fs98 + "\\Texture\\FlikBack", { "EXTRA.R8", "LOCKED.R8" });
    std::string now, kept;
    ASSERT_TRUE(ReadFileBytes(fs98 + "\\Texture\\city.r8", &now));
    ASSERT_TRUE(ReadFileBytes(fs98 + "\\Texture\\FlikBack\\CITY.R8", &kept));
    EXPECT_TRUE(now == Remapped(originals_[fs98 + "\\Texture\\CITY.R8"]));
    EXPECT_TRUE(kept == originals_[fs98 + "\\Texture\\CITY.R8"]);
    EXPECT_EQ(ListFiles(fs98 + "\\Texture\\FlikBack"),
              (std::vector<std::string>{ "CITY.R8", "EXTRA.R8", "LOCKED.R8" }));
}

// Accept with nothing picked, Cancel, Esc and the close box all add nothing.
TEST_F(DialogTest, AddTexturesAddsNothingUnlessAcceptedWithASelection)
{
    Fs98({ "extra.r8" });
    StartMain();
    struct Case {
        const char* label;
        bool select;
        int how;  // a button ID, or -1 Esc, -2 the close box
    } cases[] = {
        { "accept, nothing picked", false, IDOK },
        { "cancel", true, IDCANCEL },
        { "esc", true, -1 },
        { "close box", true, -2 },
    };
    HWND dlg = NULL, add = NULL;
    Script s;
    s.Then(WaitDialog(kConvCaption, &dlg));
    for (const Case& c : cases) {
        s.Then(Click(&dlg, IDC_ADD_TEXTURES));
        s.Then(WaitDialog(kAddCaption, &add));
        s.Then(Do([&] {
            if (c.select)
                SelectAll(add, IDC_ADD_LIST);
        }));
        s.Then(c.how == -1   ? PressEsc(&add)
               : c.how == -2 ? PressCloseBox(&add)
                             : Click(&add, c.how));
        s.Then(WaitGone(&add));
        s.Then(Do([&] { EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), kDefaults) << c.label; }));
    }
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98));
    EXPECT_TRUE(catcher_.boxes.empty());
}

// Ctrl+A picks every name, pressed in the list or right as the dialog
// opens (its focus on Accept, as designed), and Accept then adds them all;
// the letter alone, or with Alt as well (a letter of its own on some
// keyboards), picks none. No listed name starts with A.
TEST_F(DialogTest, AddTexturesCtrlASelectsEveryName)
{
    const std::vector<std::string> files = { "city.r8", "extra.r8", "locked.r8", "zulu.r8" };
    Fs98(files);
    StartMain();
    struct Case {
        const char* label;
        std::vector<WORD> keys;
        bool all;
        int focus;  // the control the keys go to: the list, or Accept, where the dialog opens
    } cases[] = {
        { "Ctrl+A as it opens", { VK_CONTROL, 'A' }, true, IDOK },
        { "Ctrl+A", { VK_CONTROL, 'A' }, true, IDC_ADD_LIST },
        { "A", { 'A' }, false, IDC_ADD_LIST },
        { "Ctrl+Alt+A", { VK_CONTROL, VK_MENU, 'A' }, false, IDC_ADD_LIST },
    };
    HWND dlg = NULL, add = NULL;
    DWORD pressed = 0;
    Script s;
    s.Then(WaitDialog(kConvCaption, &dlg));
    for (const Case& c : cases) {
        s.Then(Click(&dlg, IDC_ADD_TEXTURES));
        s.Then(WaitDialog(kAddCaption, &add));
        s.Then(Do([&] {
            SetForegroundWindow(add);
            if (c.focus == IDC_ADD_LIST)
                SetFocus(GetDlgItem(add, IDC_ADD_LIST));
            EXPECT_EQ(GetFocus(), GetDlgItem(add, c.focus)) << c.label;
            PressKeys(c.keys);
            pressed = GetTickCount();
        }));
        // The keys are handled before the next step; a short grace all the same.
        s.Then([&] {
            LRESULT picked = SendDlgItemMessageA(add, IDC_ADD_LIST, LB_GETSELCOUNT, 0, 0);
            if (c.all && picked != (LRESULT)files.size() && GetTickCount() - pressed < 2000)
                return false;
            if (c.all)
                EXPECT_EQ(picked, (LRESULT)files.size()) << c.label;
            else
                EXPECT_EQ(picked, 0) << c.label;
            return true;
        });
        s.Then(Click(&add, IDOK));
        s.Then(WaitGone(&add));
        s.Then(Do([&] {
            std::vector<std::string> want = kDefaults;
            if (c.all)
                want.insert(want.end(), { "EXTRA.R8", "LOCKED.R8", "ZULU.R8" });
            std::sort(want.begin(), want.end());
            EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), want) << c.label;
            // Back to the nine names for the next row.
            SendDlgItemMessageA(dlg, IDC_CONVERT_LIST, LB_RESETCONTENT, 0, 0);
            for (const std::string& n : kDefaults)
                SendDlgItemMessageA(dlg, IDC_CONVERT_LIST, LB_ADDSTRING, 0, (LPARAM)n.c_str());
        }));
    }
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98));
    EXPECT_TRUE(catcher_.boxes.empty()) << ShowBoxes(catcher_.boxes);
}

// A folder without R8 files and no folder at all: an empty list, no message.
TEST_F(DialogTest, AddTexturesWithNoTexturesListsNothing)
{
    const std::string fs98 = Fs98({});
    WriteFileBytes(fs98 + "\\Texture\\readme.txt", "x");
    const std::string fs95 = Fs95({});
    RemoveDirectoryA((fs95 + "\\Texture").c_str());
    ASSERT_FALSE(DirExists(fs95 + "\\Texture"));
    StartMain();
    for (WPARAM command : { (WPARAM)IDC_REMOVE_FS98, (WPARAM)IDC_REMOVE_FS95 }) {
        SCOPED_TRACE(command);
        HWND dlg = NULL, add = NULL;
        Script s;
        s.Then(WaitDialog(kConvCaption, &dlg));
        s.Then(Click(&dlg, IDC_ADD_TEXTURES));
        s.Then(WaitDialog(kAddCaption, &add));
        s.Then(Do([&] {
            EXPECT_EQ(Items(add, IDC_ADD_LIST).size(), 0u);
            SelectAll(add, IDC_ADD_LIST);
        }));
        s.Then(Click(&add, IDOK));
        s.Then(WaitGone(&add));
        s.Then(Do([&] { EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), kDefaults); }));
        s.Then(Click(&dlg, IDCANCEL));
        s.Then(WaitGone(&dlg));
        ASSERT_TRUE(s.Run(main_, command));
    }
    EXPECT_TRUE(catcher_.boxes.empty());
}

// A name that does not fit the 32-byte field is reported and left out; the
// other picked names are still added.
TEST_F(DialogTest, AddTexturesRefusesNamesTooLongForTheirField)
{
    const std::string fits = std::string(28, 'a') + ".r8";     // 31 characters
    const std::string tooLong = std::string(29, 'b') + ".r8";  // 32 characters
    Fs98({ fits, tooLong, "extra.r8" });
    StartMain();
    HWND dlg = NULL, add = NULL;
    std::string listedLong;
    Script s;
    s.Then(WaitDialog(kConvCaption, &dlg));
    s.Then(Click(&dlg, IDC_ADD_TEXTURES));
    s.Then(WaitDialog(kAddCaption, &add));
    s.Then(Do([&] {
        std::vector<std::string> listed = Items(add, IDC_ADD_LIST);
        int at = IndexOf(listed, Upper(tooLong));
        EXPECT_GE(at, 0);
        if (at >= 0)
            listedLong = listed[at];
        SelectAll(add, IDC_ADD_LIST);
    }));
    s.Then(Click(&add, IDOK));
    s.Then(WaitGone(&add));
    s.Then(Do([&] {
        std::vector<std::string> want = kDefaults;
        want.push_back(Upper(fits));
        want.push_back("EXTRA.R8");
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), want);
    }));
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98));
    ExpectBoxes(catcher_.boxes,
                { About("Name Error", "ERROR : The file name " + listedLong + " is too long.") },
                add);
}

// Entries too long for the name field are read again into the report's own
// field to be quoted: whole while the message fits it, never past it. No
// file name is this long, so the entries are put in the list by hand.
TEST_F(DialogTest, AddTexturesQuotesALongEntryOnlyWhileTheReportHoldsIt)
{
    const std::string head = "ERROR : The file name ", tail = " is too long.";
    const size_t quoted = MESSAGE_CAP - 1 - head.size() - tail.size();  // 564: fills the report
    const std::string unnamed = "ERROR : A file name is too long.";
    // In the list's sorted order; the last two fill the report's field
    // without and with the terminator.
    const std::string names[] = { std::string(quoted, 'A'), std::string(quoted + 1, 'B'),
                                  std::string(MESSAGE_CAP - 1, 'C'),
                                  std::string(MESSAGE_CAP, 'D') };
    Fs98({});
    StartMain();
    HWND dlg = NULL, add = NULL;
    Script s;
    s.Then(WaitDialog(kConvCaption, &dlg));
    s.Then(Click(&dlg, IDC_ADD_TEXTURES));
    s.Then(WaitDialog(kAddCaption, &add));
    s.Then(Do([&] {
        for (const std::string& n : names)
            SendDlgItemMessageA(add, IDC_ADD_LIST, LB_ADDSTRING, 0, (LPARAM)n.c_str());
        SelectAll(add, IDC_ADD_LIST);
    }));
    s.Then(Click(&add, IDOK));
    s.Then(WaitGone(&add));
    s.Then(Do([&] { EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), kDefaults); }));
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98));
    ExpectBoxes(catcher_.boxes,
                { About("Name Error", head + names[0] + tail), About("Name Error", unnamed),
                  About("Name Error", unnamed), About("Name Error", unnamed) },
                add);
}

// The pattern is built in a 300-byte field: at 299 characters it is used,
// one more and the list stays empty with a message over the dialog.
TEST_F(DialogTest, AddTexturesRefusesAPatternTooLongForItsField)
{
    const size_t kPiece = strlen("\\texture\\*.r8");
    for (size_t length : { 299 - kPiece, 300 - kPiece }) {
        SCOPED_TRACE(length);
        ClearRegistry();
        std::string folder = tmp_.path() + "\\";
        folder += std::string(length - folder.size(), 'L');
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", folder);
        const bool fits = length + kPiece < 300;
        // A texture in the folder, which only the pattern that fits finds.
        ASSERT_TRUE(MakeDirLong(folder));
        ASSERT_TRUE(MakeDirLong(folder + "\\Texture"));
        ASSERT_TRUE(WriteLong(folder + "\\Texture\\CITY.R8", MakeTexture(65536, 1)));
        StartMain();
        catcher_.Clear();
        bool ownerVisible = false;
        catcher_.onBox = [&](HWND, const CaughtBox& box) {
            ownerVisible = IsWindowVisible(box.owner) != FALSE;
        };
        HWND dlg = NULL, add = NULL;
        Script s;
        s.Then(WaitDialog(kConvCaption, &dlg));
        s.Then(Click(&dlg, IDC_ADD_TEXTURES));
        s.Then(WaitDialog(kAddCaption, &add));
        s.Then(WaitIdle(&add));
        s.Then(Do([&] {
            EXPECT_EQ(Items(add, IDC_ADD_LIST),
                      fits ? std::vector<std::string>{ "CITY.R8" } : std::vector<std::string>());
        }));
        s.Then(Click(&add, IDOK));
        s.Then(WaitGone(&add));
        s.Then(Click(&dlg, IDCANCEL));
        s.Then(WaitGone(&dlg));
        ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98));
        catcher_.onBox = nullptr;
        // The conversion dialog's own boxes (none expected) aside, only the
        // add-textures dialog reports.
        std::vector<CaughtBox> fromAdd;
        for (const CaughtBox& b : catcher_.boxes)
            if (b.owner == add)
                fromAdd.push_back(b);
        if (fits) {
            EXPECT_TRUE(fromAdd.empty()) << ShowBoxes(fromAdd);
        } else {
            ExpectBoxes(fromAdd,
                        { About("Path Error", "ERROR : The texture folder path is too long.") },
                        add);
            EXPECT_TRUE(ownerVisible);
        }
        StopMain();
        RemoveLong(folder);  // deeper than the temporary folder's own removal reaches
    }
}

}  // namespace
