// The information dialogs: paths, conditions of use, About.
#include "dialog_fixture.h"

using namespace dlgfixture;

namespace {

// ---- information dialogs ----------------------------------------------------------

// Esc and the close box leave the dialog open; only OK closes it.
void OnlyOkCloses(Script& s, HWND* dlg)
{
    // Each call here only adds a step to the script, and nothing happens until Run. The handle is
    // still NULL at this point, so the steps are given its address and read it when their turn
    // comes.
    s.Then(PressEsc(dlg));
    s.Then(PressCloseBox(dlg));
    s.Then(Do([dlg] { EXPECT_TRUE(IsWindowVisible(*dlg)) << WindowText(*dlg); }));
    s.Then(Click(dlg, IDOK));
    s.Then(WaitGone(dlg));
}

// Copies of the two path texts, taken while the dialog is open, since its controls are gone by the
// time Run returns.
struct PathsSeen {
    std::string fs98, fs95;
};

// Opens the dialog through the menu command, copies its texts and closes it again. The lambda
// captures locals by reference, which holds because Run is called before they go out of scope.
void ReadPaths(HWND main, PathsSeen* seen)
{
    HWND dlg = NULL;
    Script s;
    s.Then(WaitDialog(kPathsCaption, &dlg));
    s.Then(Do([&] {
        EXPECT_EQ(GetWindow(dlg, GW_OWNER), main);
        seen->fs98 = WindowText(GetDlgItem(dlg, IDC_PATH_FS98));
        seen->fs95 = WindowText(GetDlgItem(dlg, IDC_PATH_FS95));
        ExpectStaticsFit(dlg);
    }));
    OnlyOkCloses(s, &dlg);
    EXPECT_TRUE(s.Run(main, IDM_PATHS));
}

TEST_F(DialogTest, PathsShowEachEditionOrNotInstalled)
{
    struct Case {
        bool fs98, fs95;
    } cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fs98 " << c.fs98 << " fs95 " << c.fs95);
        ClearRegistry();
        // An edition is set up only when its case asks for it. The empty string of an absent
        // edition is never compared, as the checks below expect "Not installed" instead.
        std::string fs98 = c.fs98 ? Fs98({}) : "", fs95 = c.fs95 ? Fs95({}) : "";
        StartMain();
        PathsSeen seen;
        ReadPaths(main_, &seen);
        EXPECT_EQ(seen.fs98, c.fs98 ? fs98 : "Not installed");
        EXPECT_EQ(seen.fs95, c.fs95 ? fs95 : "Not installed");
        StopMain();
    }
    EXPECT_TRUE(catcher_.boxes.empty());
}

TEST_F(DialogTest, PathsShowTheFs95FolderLocatedByHand)
{
    RegistrySandbox::CreateKey(HKEY_LOCAL_MACHINE, kFs95Key);  // key, no folder
    MakeDir(tmp_ / "Sims");
    MakeDir(tmp_ / "Sims\\FS95");
    WriteFileBytes(tmp_ / "Sims\\FS95\\FLTSIM95.CFG", "x");
    StartMain();
    PathsSeen before;
    ReadPaths(main_, &before);
    // Shows that the key alone does not count as an installation, so the path read later must come
    // from the file picked by hand.
    EXPECT_EQ(before.fs95, "Not installed");

    HWND file = NULL;
    Script s;
    s.Then(WaitDialog("Find FS95 Directory", &file));
    s.Then(Do([&] {
        // The file name box is a combo box (cmb13) or an edit (edt1).
        HWND name = GetDlgItem(file, 0x47c);
        if (name == NULL)
            name = GetDlgItem(file, 0x480);
        // A failure here leaves only the lambda, not the test, so the script still goes on to its
        // next step.
        ASSERT_NE(name, (HWND)NULL);
        SetWindowTextA(name, (tmp_ / "Sims\\FS95\\FLTSIM95.CFG").c_str());
        // Posted rather than sent, so that this step returns before the file dialog acts on OK and
        // closes.
        PostMessageA(file, WM_COMMAND, IDOK, 0);
    }));
    s.Then(WaitGone(&file));
    ASSERT_TRUE(s.Run(main_, IDM_LOCATE_FS95));

    PathsSeen after;
    ReadPaths(main_, &after);
    // The whole path of the file was entered, but the folder without the file name is what must be
    // shown.
    EXPECT_EQ(after.fs95, tmp_ / "Sims\\FS95");
    EXPECT_EQ(after.fs98, "Not installed");
}

// The conditions text, line by line.
void CheckConditions(HWND dlg)
{
    std::string text = WindowText(GetDlgItem(dlg, IDC_CONDITIONS_TEXT));
    EXPECT_LE(text.size(), 1999u);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> lines;
    size_t from = 0;
    // Collects the text before each newline. "a\nb\n" gives "a" and "b" and leaves from at 4, the
    // size of the text; a last line without its newline would leave from short of the size.
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size());
    // Fatal, because the fixed indices below, up to 23, need all of these lines.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "");
    // Restrictions: lines 2 to 19, each opening line followed by its
    // continuation lines (0, 1, 2, 1, 2, 4, 1 of them).
    const int continuations[7] = { 0, 1, 2, 1, 2, 4, 1 };
    // An index from 0, so it starts at the text's second line. Seven opening lines and
    // 0+1+2+1+2+4+1 = 11 continuation lines take indices 1 to 18, which leaves at on 19.
    size_t at = 1;
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r + 1);
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test of the prefix.
        EXPECT_EQ(lines[at].rfind("*  MAY NOT BE ", 0), 0u) << lines[at];
        ++at;
        for (int k = 0; k < continuations[r]; ++k, ++at) {
            EXPECT_EQ(lines[at].rfind("   ", 0), 0u) << lines[at];
            EXPECT_NE(lines[at][3], ' ') << lines[at];
        }
    }
    EXPECT_EQ(at, 19u);
    EXPECT_EQ(lines[18], "   engineered.");
    std::string closing = lines[19] + " " + lines[20] + " " + lines[21];
    EXPECT_NE(closing.find("STEDLITE.EXE"), std::string::npos) << closing;
    for (int i = 19; i < 22; ++i)
        EXPECT_FALSE(lines[i].empty() || lines[i][0] == ' ' || lines[i][0] == '*') << lines[i];
    EXPECT_EQ(lines[22], "");
    EXPECT_FALSE(lines[23].empty());
    ExpectStaticsFit(dlg, true);
}

TEST_F(DialogTest, ConditionsFromTheMenu)
{
    StartMain();
    HWND dlg = NULL;
    Script s;
    s.Then(WaitDialog(kConditionsCaption, &dlg));
    s.Then(Do([&] {
        EXPECT_EQ(GetWindow(dlg, GW_OWNER), main_);
        // A fatal failure inside CheckConditions returns only from that function, so the steps
        // that close the dialog still run.
        CheckConditions(dlg);
    }));
    OnlyOkCloses(s, &dlg);
    ASSERT_TRUE(s.Run(main_, IDM_CONDITIONS));
    EXPECT_TRUE(catcher_.boxes.empty());
}

// Counts of a control's client pixels: red, button face, white.
struct Pixels {
    // Pixels of other colours are not counted, so the three need not add up to the control's area.
    int red = 0, face = 0, white = 0;
};

Pixels CountPixels(HWND ctl)
{
    // Paints the control before the call returns, so the pixels read below are from a fresh
    // drawing.
    RedrawWindow(ctl, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    RECT rc;
    GetClientRect(ctl, &rc);
    HDC wdc = GetDC(ctl);
    Pixels n;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            COLORREF p = GetPixel(wdc, x, y);
            if (p == RGB(255, 0, 0))
                ++n.red;
            else if (p == face)
                ++n.face;
            else if (p == RGB(255, 255, 255))
                ++n.white;
        }
    ReleaseDC(ctl, wdc);
    return n;
}

// Every static asks for its colours and is answered with one button-face
// brush and a button-face text background; "FREEWARE ONLY" is red, the
// others in the window text colour. Then the pixels on screen.
void CheckAboutColours(HWND about, HBRUSH* brushSeen)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    HDC dc = CreateCompatibleDC(NULL);
    HBRUSH brush = NULL;
    for (int id : { IDC_ABOUT_FREEWARE, IDC_ABOUT_TITLE, IDC_ABOUT_CREDIT, IDC_ABOUT_CONTACT,
                    IDC_ABOUT_TOOLS }) {
        SCOPED_TRACE(id);
        // Colours that no answer is expected to give, set anew for each control. Without them, a
        // handler that set nothing could pass on what the previous control left in the DC.
        SetTextColor(dc, RGB(1, 2, 3));
        SetBkColor(dc, RGB(4, 5, 6));
        HBRUSH answer = (HBRUSH)SendMessageA(about, WM_CTLCOLORSTATIC, (WPARAM)dc,
                                             (LPARAM)GetDlgItem(about, id));
        EXPECT_EQ(GetTextColor(dc),
                  id == IDC_ABOUT_FREEWARE ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
        EXPECT_EQ(GetBkColor(dc), face);
        if (brush == NULL)
            brush = answer;
        EXPECT_EQ(answer, brush) << "one brush for every static";
    }
    DeleteDC(dc);
    LOGBRUSH lb = {};
    ASSERT_EQ(GetObjectA(brush, sizeof lb, &lb), (int)sizeof lb);
    EXPECT_EQ(lb.lbStyle, (UINT)BS_SOLID);
    EXPECT_EQ(lb.lbColor, face);
    // NULL on the first call, which only records the brush. Later calls compare with it, so a
    // handler that made a new brush for each message would be noticed.
    if (*brushSeen != NULL) {
        EXPECT_EQ(brush, *brushSeen) << "one brush for the dialog's life";
    }
    *brushSeen = brush;

    // What is drawn: red text on the button face, and the other texts on
    // the button face too, with no white patch behind any of them.
    Pixels freeware = CountPixels(GetDlgItem(about, IDC_ABOUT_FREEWARE));
    EXPECT_GT(freeware.red, 20);
    EXPECT_GT(freeware.face, freeware.red);
    EXPECT_EQ(freeware.white, 0);
    for (int id : { IDC_ABOUT_TITLE, IDC_ABOUT_CREDIT, IDC_ABOUT_CONTACT, IDC_ABOUT_TOOLS }) {
        Pixels other = CountPixels(GetDlgItem(about, id));
        EXPECT_EQ(other.white, 0) << id;
        EXPECT_EQ(other.red, 0) << id;
        // Makes sure that the background was really drawn and matched; a control with nothing
        // painted could also have no white and no red.
        EXPECT_GT(other.face, 0) << id;
    }
}

TEST_F(DialogTest, AboutKeepsFreewareRedAcrossTheConditionsAndFreesItsBrush)
{
    StartMain();
    HWND about = NULL, cond = NULL;
    HBRUSH brush = NULL;
    Script s;
    s.Then(WaitDialog(kAboutCaption, &about));
    s.Then(Do([&] {
        EXPECT_EQ(GetWindow(about, GW_OWNER), main_);
        ExpectStaticsFit(about);
        CheckAboutColours(about, &brush);
    }));
    // The loop only queues the three rounds. They share cond, which each WaitDialog fills again,
    // and brush, which carries the first handle from check to check.
    for (int round = 0; round < 3; ++round) {
        s.Then(Click(&about, IDC_ABOUT_CONDITIONS));
        s.Then(WaitDialog(kConditionsCaption, &cond));
        s.Then(Do([&] {
            EXPECT_EQ(GetWindow(cond, GW_OWNER), about);
            EXPECT_TRUE(IsWindowVisible(about));
            CheckConditions(cond);
        }));
        OnlyOkCloses(s, &cond);
        s.Then(WaitIdle(&about));
        s.Then(Do([&] { CheckAboutColours(about, &brush); }));
    }
    OnlyOkCloses(s, &about);
    ASSERT_TRUE(s.Run(main_, IDM_ABOUT));
    // Must come before the next check, since GetObjectType gives 0 for a NULL handle too and would
    // then prove nothing about the brush being freed.
    ASSERT_NE(brush, (HBRUSH)NULL);
    EXPECT_EQ(GetObjectType(brush), 0u) << "the brush outlived the dialog";
    EXPECT_TRUE(catcher_.boxes.empty());
}

}  // namespace
