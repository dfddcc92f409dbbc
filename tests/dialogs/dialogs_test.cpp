// The five dialogs, opened through the main window's commands as a user
// opens them, with their controls worked and every message box caught.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../app/app.h"
#include "../../textures/editions.h"
#include "../../textures/outcome.h"
#include "../../resources/resource.h"
#include "program_support.h"
#include "script.h"
#include "support.h"

using namespace testsupport;
using namespace dlgtest;

namespace {


const std::vector<std::string> kDefaults = DefaultTextures();

std::string Upper(std::string s)
{
    for (char& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

std::vector<std::string> Items(HWND dlg, int listId)
{
    return ListItems(GetDlgItem(dlg, listId));
}

bool Enabled(HWND dlg, int id)
{
    return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE;
}

bool Visible(HWND dlg, int id)
{
    return IsWindowVisible(GetDlgItem(dlg, id)) != FALSE;
}

// Every text static of the dialog shows its whole text: wrapped in its
// width, it is no taller than the control. With oneLinePerLine each line
// must also fit without wrapping.
void ExpectStaticsFit(HWND dlg, bool oneLinePerLine = false)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c != NULL; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32];
        GetClassNameA(c, cls, sizeof cls);
        LONG style = GetWindowLongA(c, GWL_STYLE);
        UINT type = style & SS_TYPEMASK;
        if (_stricmp(cls, "Static") || (type != SS_LEFT && type != SS_CENTER))
            continue;
        std::string text = WindowText(c);
        RECT client;
        GetClientRect(c, &client);
        HDC dc = GetDC(c);
        HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(c, WM_GETFONT, 0, 0));
        RECT need = client;
        DrawTextA(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        EXPECT_LE(need.bottom, client.bottom) << "clipped: " << text;
        if (oneLinePerLine) {
            size_t from = 0;
            while (from < text.size()) {
                size_t end = text.find('\n', from);
                std::string line = text.substr(from, end == std::string::npos ? end : end - from);
                RECT one = client;
                DrawTextA(dc, line.c_str(), -1, &one, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
                EXPECT_LE(one.right, client.right) << "wraps: " << line;
                if (end == std::string::npos)
                    break;
                from = end + 1;
            }
        }
        SelectObject(dc, old);
        ReleaseDC(c, dc);
    }
}

// A main window over scratch registry roots and simulator folders.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { catcher_.onDialog = [](HWND) {}; }

    void TearDown() override { StopMain(); }

    // Also takes the quit message the destruction posts, which would end
    // the next window's dialogs as soon as they open.
    void StopMain()
    {
        if (main_ != NULL && IsWindow(main_))
            DestroyWindow(main_);
        main_ = NULL;
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        }
    }

    // Makes <tmp>\<name>\Texture holding `files` and, unless key is NULL,
    // registers the folder. Returns the install folder.
    std::string Install(const char* name, const char* key, const char* value,
                        const std::vector<std::string>& files)
    {
        std::string folder = tmp_ / name;
        MakeDir(folder);
        MakeDir(folder + "\\Texture");
        for (const std::string& f : files) {
            std::string bytes = MakeTexture(65536, (unsigned)originals_.size() + 7);
            EXPECT_TRUE(WriteFileBytes(folder + "\\Texture\\" + f, bytes));
            originals_[folder + "\\Texture\\" + Upper(f)] = bytes;
        }
        if (key != NULL)
            RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, key, value, folder);
        return folder;
    }

    std::string Fs98(const std::vector<std::string>& files = kDefaults)
    {
        return Install("FS98", kFs98Key, "Path", files);
    }
    std::string Fs95(const std::vector<std::string>& files = kDefaults)
    {
        return Install("FS95", kFs95Key, "InstallDir", files);
    }

    // Back to no simulator and no settings, between the rows of a table.
    static void ClearRegistry()
    {
        RegistrySandbox::DeleteTree(HKEY_LOCAL_MACHINE, kFs98Key);
        RegistrySandbox::DeleteTree(HKEY_LOCAL_MACHINE, kFs95Key);
        RegistrySandbox::DeleteTree(HKEY_USERS, ".Default");
    }

    void StartMain()
    {
        HINSTANCE inst = GetModuleHandleA(NULL);
        ASSERT_TRUE(RegisterMainClass(inst));
        main_ = CreateMainWindow(inst);
        ASSERT_NE(main_, (HWND)NULL);
    }

    // Each texture of `folder` now holds the remapped bytes and its backup
    // the untouched ones.
    void ExpectConverted(const std::string& folder, const std::string& backup,
                         const std::vector<std::string>& names)
    {
        for (const std::string& n : names) {
            SCOPED_TRACE(n);
            const std::string& original = originals_[folder + "\\Texture\\" + n];
            std::string now, kept;
            ASSERT_TRUE(ReadFileBytes(folder + "\\Texture\\" + n, &now));
            ASSERT_TRUE(ReadFileBytes(backup + "\\" + n, &kept));
            EXPECT_TRUE(now == Remapped(original));
            EXPECT_TRUE(kept == original);
        }
    }

    void ExpectUntouched(const std::string& folder, const std::vector<std::string>& names)
    {
        for (const std::string& n : names) {
            std::string now;
            ASSERT_TRUE(ReadFileBytes(folder + "\\Texture\\" + n, &now));
            EXPECT_TRUE(now == originals_[folder + "\\Texture\\" + n]) << n;
        }
    }

    RegistrySandbox sandbox_;
    TempDir tmp_;
    // Message boxes are recorded and answered; the dialogs are the scripts'.
    BoxCatcher catcher_;
    HWND main_ = NULL;
    std::map<std::string, std::string> originals_;
};

// ---- conversion dialog ----------------------------------------------------------

enum Closer { kCloseButton, kEsc, kCloseBox };

Step Close(const HWND* dlg, Closer how)
{
    switch (how) {
    case kEsc: return PressEsc(dlg);
    case kCloseBox: return PressCloseBox(dlg);
    default: return Click(dlg, IDCANCEL);
    }
}

// Every command that opens it, for both editions, in an order that makes
// the backup folder first a default and then the stored one.
TEST_F(DialogTest, ConversionDialogOpensWithTheDefaultsAndTheEditionsBackupPath)
{
    const std::string fs98 = Fs98(), fs95 = Fs95();
    StartMain();
    struct Case {
        WPARAM command;
        const char* caption;
        std::string backup;
        Closer closer;
    } cases[] = {
        // No settings key yet: FS95's first default has "FlickBack".
        { IDC_REMOVE_FS95, "Flight Simulator 95 Backup Path", fs95 + "\\Texture\\FlickBack", kCloseButton },
        // Key present, no "Path" yet.
        { IDC_REMOVE_FS98, "Flight Simulator 98 Backup Path", fs98 + "\\Texture\\FlikBack", kEsc },
        // Stored ones from here on.
        { IDM_REMOVE_FS95, "Flight Simulator 95 Backup Path", fs95 + "\\Texture\\FlickBack", kCloseBox },
        { IDM_REMOVE_FS98, "Flight Simulator 98 Backup Path", fs98 + "\\Texture\\FlikBack", kCloseButton },
    };
    // The display is this test's alone (a lock of the suite), so the dialog
    // comes to the front at least once and its focus is checked there.
    int focusChecked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        catcher_.Clear();
        HWND dlg = NULL;
        Script s;
        s.Then(WaitDialog(kConvCaption, &dlg));
        s.Then(Do([&] {
            EXPECT_EQ(GetWindow(dlg, GW_OWNER), main_);
            EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), kDefaults);
            EXPECT_FALSE(Enabled(dlg, IDC_REMOVE_TEXTURES));
            EXPECT_FALSE(Visible(dlg, IDC_TICK));
            // The first tab stop takes the focus; whether the dialog has it
            // now depends on which process of the display is in front.
            EXPECT_EQ(GetNextDlgTabItem(dlg, NULL, FALSE), GetDlgItem(dlg, IDCANCEL));
            if (GetForegroundWindow() == dlg) {
                EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));
                ++focusChecked;
            }
            EXPECT_EQ(WindowText(GetDlgItem(dlg, IDC_ADD_TEXTURES)), "&Add Textures");
            ExpectStaticsFit(dlg);
        }));
        s.Then(Click(&dlg, IDC_SHOW_BACKUP_PATH));
        s.Then(WaitBoxes(catcher_, 1));
        s.Then(WaitIdle(&dlg));
        // Enter on the list sends IDOK, which does nothing.
        s.Then(Do([&] { PostMessageA(dlg, WM_COMMAND, IDOK, 0); }));
        s.Then(Do([&] {
            EXPECT_TRUE(IsWindowVisible(dlg));
            EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), kDefaults);
        }));
        s.Then(Close(&dlg, c.closer));
        s.Then(WaitGone(&dlg));
        ASSERT_TRUE(s.Run(main_, c.command));
        ASSERT_EQ(catcher_.boxes.size(), 1u);
        EXPECT_EQ(catcher_.boxes[0].caption, c.caption);
        EXPECT_EQ(catcher_.boxes[0].text, c.backup);
        EXPECT_STREQ(IconName(catcher_.boxes[0].icon), "information");
        EXPECT_EQ(catcher_.boxes[0].owner, dlg);
        EXPECT_TRUE(DirExists(c.backup));
    }
    EXPECT_GT(focusChecked, 0) << "the dialog was never in front: its focus went unchecked";
}

// The backup path told truthfully: a stored folder that is not there, or
// one left outside the simulator's folder after a reinstall elsewhere, is
// still shown, with a warning icon and a sentence after it.
TEST_F(DialogTest, BackupPathWarnsOfAFolderGoneOrOutsideTheInstall)
{
    const std::string fs98 = Fs98(), fs95 = Fs95();
    const std::string gone = " WARNING : This folder is not there. If it or the simulator was moved or "
                             "reinstalled, see README.TXT before you convert or restore.";
    const std::string outside = " WARNING : This folder lies outside the simulator's folder, yet it "
                                "holds the untouched copies of its converted textures: do not "
                                "delete it as a leftover of an old install. See README.TXT.";
    const std::string old = tmp_ / "Old\\Texture\\FlikBack";
    MakeDir(tmp_ / "Old");
    MakeDir(tmp_ / "Old\\Texture");
    MakeDir(old);
    struct Case {
        const char* what;
        WPARAM command;
        const char* value;  // the settings value the folder is stored in
        std::string stored;
        const char* caption;
        std::string sentence;  // "" for the plain path
    } cases[] = {
        { "FS98's own, gone", IDC_REMOVE_FS98, "Path", fs98 + "\\Texture\\FlikBack",
          "Flight Simulator 98 Backup Path", gone },
        { "an old install's", IDC_REMOVE_FS98, "Path", old, "Flight Simulator 98 Backup Path",
          outside },
        { "an old install's, gone", IDC_REMOVE_FS95, "Path95", tmp_ / "Older\\FlickBack",
          "Flight Simulator 95 Backup Path", gone },
        // The install's own, there: the plain path with its information icon.
        { "FS95's own", IDC_REMOVE_FS95, "Path95", fs95 + "\\TEXTURE\\FlikBack",
          "Flight Simulator 95 Backup Path", "" },
    };
    MakeDir(fs95 + "\\Texture\\FlikBack");
    StartMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, c.value, c.stored);
        catcher_.Clear();
        HWND dlg = NULL;
        Script s;
        s.Then(WaitDialog(kConvCaption, &dlg));
        s.Then(Click(&dlg, IDC_SHOW_BACKUP_PATH));
        s.Then(WaitBoxes(catcher_, 1));
        s.Then(WaitIdle(&dlg));
        s.Then(Click(&dlg, IDCANCEL));
        s.Then(WaitGone(&dlg));
        ASSERT_TRUE(s.Run(main_, c.command));
        ASSERT_EQ(catcher_.boxes.size(), 1u);
        EXPECT_EQ(catcher_.boxes[0].caption, c.caption);
        // The box's blank line reads as a space from outside.
        std::string text = catcher_.boxes[0].text;
        for (char& ch : text)
            if (ch == '\n' || ch == '\r')
                ch = ' ';
        EXPECT_EQ(text, c.sentence.empty() ? c.stored : c.stored + " " + c.sentence);
        EXPECT_STREQ(IconName(catcher_.boxes[0].icon), c.sentence.empty() ? "information" : "warning");
        // Looking makes nothing.
        EXPECT_EQ(DirExists(c.stored), c.sentence != gone);
    }
}

TEST_F(DialogTest, SelectionEnablesRemoveTexturesAndOnlyTheSelectedGo)
{
    Fs98();
    StartMain();
    HWND dlg = NULL;
    Script s;
    s.Then(WaitDialog(kConvCaption, &dlg));
    s.Then(Do([&] {
        SelectEntries(dlg, IDC_CONVERT_LIST, { 4 });
        EXPECT_TRUE(Enabled(dlg, IDC_REMOVE_TEXTURES));
        SelectEntries(dlg, IDC_CONVERT_LIST, {});
        EXPECT_FALSE(Enabled(dlg, IDC_REMOVE_TEXTURES));
        // Neighbours, so that each deletion moves a selected entry into the
        // index just visited, and the last entry.
        SelectEntries(dlg, IDC_CONVERT_LIST, { 1, 2, 3, 5, 8 });
        EXPECT_TRUE(Enabled(dlg, IDC_REMOVE_TEXTURES));
    }));
    s.Then(Click(&dlg, IDC_REMOVE_TEXTURES));
    s.Then(Do([&] {
        std::vector<std::string> left = { "BURB.R8", "HIRISE.R8", "MEDRISE.R8", "URBAN.R8" };
        EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), left);
        // Its state changes only on the next selection change.
        EXPECT_TRUE(Enabled(dlg, IDC_REMOVE_TEXTURES));
        // Other notifications of the list change nothing.
        HWND list = GetDlgItem(dlg, IDC_CONVERT_LIST);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_LIST, LBN_DBLCLK), (LPARAM)list);
        EXPECT_TRUE(Enabled(dlg, IDC_REMOVE_TEXTURES));
        SelectAll(dlg, IDC_CONVERT_LIST);
    }));
    s.Then(Click(&dlg, IDC_REMOVE_TEXTURES));
    s.Then(Do([&] { EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST).size(), 0u); }));
    // An empty run: only the completion message, and no tick.
    s.Then(Click(&dlg, IDC_CONVERT_RUN));
    s.Then(WaitBoxes(catcher_, 1));
    s.Then(WaitIdle(&dlg));
    s.Then(Do([&] { EXPECT_FALSE(Visible(dlg, IDC_TICK)); }));
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98));
    ExpectBoxes(catcher_.boxes, { kDone }, dlg);
}

// The FS95 dialog is the FS98 template, working on FS95's folders only.
TEST_F(DialogTest, Fs95DialogConvertsFs95AndRestoreBringsItBack)
{
    const std::string fs98 = Fs98(), fs95 = Fs95();
    StartMain();
    HWND dlg = NULL;
    Script s;
    s.Then(WaitDialog(kConvCaption, &dlg));
    s.Then(Do([&] { EXPECT_FALSE(Visible(dlg, IDC_TICK)); }));
    s.Then(Click(&dlg, IDC_CONVERT_RUN));
    s.Then(WaitBoxes(catcher_, 1));
    s.Then(WaitIdle(&dlg));
    s.Then(Do([&] {
        EXPECT_TRUE(Visible(dlg, IDC_TICK));
        // A run changes nothing in the list.
        EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), kDefaults);
    }));
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS95));
    ExpectBoxes(catcher_.boxes, { kDone }, dlg);

    const std::string backup = fs95 + "\\Texture\\FlickBack";
    ExpectConverted(fs95, backup, kDefaults);
    EXPECT_EQ(ListFiles(backup), kDefaults);
    ExpectUntouched(fs98, kDefaults);
    EXPECT_FALSE(DirExists(fs98 + "\\Texture\\FlikBack"));

    // The restore button puts FS95 back, with the main window as owner.
    catcher_.Clear();
    Script r;
    ASSERT_TRUE(r.Run(main_, IDC_RESTORE_FS95));
    ExpectBoxes(catcher_.boxes,
                { { kRestoreCaption, "Restore operation completed: 9 files copied back.",
                    MB_ICONINFORMATION, NULL } },
                main_);
    ExpectUntouched(fs95, kDefaults);
}

// Each restore command reaches the restore of its own edition, owned by the
// main window: with nothing stored, each says so.
TEST_F(DialogTest, RestoreCommandsReportToTheMainWindow)
{
    Fs98();
    Fs95();
    StartMain();
    for (WPARAM command : { (WPARAM)IDC_RESTORE_FS98, (WPARAM)IDM_RESTORE_FS98,
                            (WPARAM)IDC_RESTORE_FS95, (WPARAM)IDM_RESTORE_FS95 }) {
        SCOPED_TRACE(command);
        catcher_.Clear();
        Script s;
        ASSERT_TRUE(s.Run(main_, command));
        ExpectBoxes(catcher_.boxes,
                    { { "No files found", "ERROR : No texture files were backed up to restore.",
                        MB_ICONERROR, NULL } },
                    main_);
    }
    // Once FS98 has a stored folder, FS98's restore completes and FS95's
    // still finds nothing.
    RegistrySandbox::SetString(HKEY_USERS, ".Default\\Software\\VB and VBA Program Settings\\Stedlite",
                               "Path", tmp_ / "FS98\\Texture\\FlikBack");
    MakeDir(tmp_ / "FS98\\Texture\\FlikBack");
    for (WPARAM command : { (WPARAM)IDM_RESTORE_FS98, (WPARAM)IDM_RESTORE_FS95 }) {
        catcher_.Clear();
        Script s;
        ASSERT_TRUE(s.Run(main_, command));
        ASSERT_EQ(catcher_.boxes.size(), 1u);
        EXPECT_EQ(catcher_.boxes[0].caption,
                  command == IDM_RESTORE_FS98 ? kRestoreCaption : "No files found");
    }
}

// ---- a long run ---------------------------------------------------------------------

// Input messages that reached a subclassed control.
LONG g_inputSeen;
WNDPROC g_buttonProc, g_listProc;

bool IsInput(UINT msg)
{
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}

LRESULT CALLBACK CountingButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (IsInput(msg) && msg != WM_MOUSEMOVE)
        InterlockedIncrement(&g_inputSeen);
    return CallWindowProcA(g_buttonProc, w, msg, wp, lp);
}

LRESULT CALLBACK CountingListProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (IsInput(msg) && msg != WM_MOUSEMOVE)
        InterlockedIncrement(&g_inputSeen);
    return CallWindowProcA(g_listProc, w, msg, wp, lp);
}

// The conversion dialog's controls that take input.
const int kRunDialogControls[] = { IDC_CONVERT_LIST, IDC_CONVERT_RUN, IDC_ADD_TEXTURES,
                                   IDC_REMOVE_TEXTURES, IDC_SHOW_BACKUP_PATH, IDCANCEL };

// What another thread saw while the run worked: each flag is set only when
// the run had not ended yet (no message box up).
struct MidRun {
    HWND dlg = NULL;
    std::atomic<bool> ended{ false };  // the run's message box is up
    bool tickPainted = false;
    bool repainted = false;
    bool pokedDuring = false;
    bool greyed = false;
};

bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs = 20000)
{
    DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(1);
    }
    return true;
}

bool Painted(HWND w)
{
    return !GetUpdateRect(w, NULL, FALSE);
}

DWORD WINAPI PokeTheRun(void* arg)
{
    MidRun* m = (MidRun*)arg;
    HWND dlg = m->dlg;
    HWND tick = GetDlgItem(dlg, IDC_TICK), list = GetDlgItem(dlg, IDC_CONVERT_LIST);
    HWND run = GetDlgItem(dlg, IDC_CONVERT_RUN), close = GetDlgItem(dlg, IDCANCEL);
    if (!WaitFor([&] { return IsWindowVisible(tick) || m->ended; }))
        return 1;
    m->tickPainted = WaitFor([&] { return Painted(tick) || m->ended; }) && !m->ended;
    // Something uncovers the dialog: it must be painted again before the run ends.
    RedrawWindow(dlg, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    m->repainted = WaitFor([&] { return (Painted(dlg) && Painted(list) && Painted(run)) || m->ended; }) &&
                   !m->ended;
    // Everything but Close is greyed out while the run works.
    m->greyed = !IsWindowEnabled(run) && !IsWindowEnabled(list) &&
                !IsWindowEnabled(GetDlgItem(dlg, IDC_ADD_TEXTURES)) &&
                !IsWindowEnabled(GetDlgItem(dlg, IDC_SHOW_BACKUP_PATH)) &&
                !IsWindowEnabled(GetDlgItem(dlg, IDC_REMOVE_TEXTURES)) && IsWindowEnabled(close) &&
                !m->ended;
    // Clicks and keys on the dialog and commands, posted and sent; only
    // Close, Esc and closing stop a run, and none of them is sent here.
    PostMessageA(run, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageA(run, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    PostMessageA(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageA(list, WM_KEYDOWN, VK_DELETE, 0x00010001);
    PostMessageA(list, WM_KEYDOWN, VK_DOWN, 0x00010001);
    PostMessageA(list, WM_KEYUP, VK_DOWN, 0xC0010001);
    PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_RUN, BN_CLICKED), (LPARAM)run);
    PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_ADD_TEXTURES, BN_CLICKED), 0);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_RUN, BN_CLICKED), (LPARAM)run,
                        SMTO_NORMAL, 10000, &ignored);
    m->pokedDuring = !m->ended;
    return 0;
}

// A run over many textures keeps its dialog painted and takes no input or
// command but a stop until it ends: what was clicked, typed, posted or sent
// meanwhile is dropped, not acted on afterwards; the controls that would do
// nothing are greyed out meanwhile, and exactly those are enabled again. The long list is built through the
// dialogs, so the bulk add and remove are worked at this size too.
TEST_F(DialogTest, ALongRunKeepsItsDialogPaintedAndTakesNoCommandUntilItEnds)
{
    std::vector<std::string> names = kDefaults;
    for (int i = 0; i < 791; ++i) {
        char name[16];
        snprintf(name, sizeof name, "t%04d.r8", i);
        names.push_back(name);
    }
    const std::string fs98 = Fs98(names);
    std::vector<std::string> upper;
    for (const std::string& n : names)
        upper.push_back(Upper(n));
    std::sort(upper.begin(), upper.end());
    StartMain();
    MidRun mid;
    catcher_.onBox = [&](HWND, const CaughtBox&) { mid.ended = true; };
    g_inputSeen = 0;
    HANDLE poker = NULL;
    HWND dlg = NULL, add = NULL;
    std::vector<bool> enabledBefore;
    Script s;
    s.Then(WaitDialog(kConvCaption, &dlg));
    s.Then(Do([&] { SelectAll(dlg, IDC_CONVERT_LIST); }));
    s.Then(Click(&dlg, IDC_REMOVE_TEXTURES));
    s.Then(Do([&] { EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST).size(), 0u); }));
    s.Then(Click(&dlg, IDC_ADD_TEXTURES));
    s.Then(WaitDialog(kAddCaption, &add));
    s.Then(Do([&] { SelectAll(add, IDC_ADD_LIST); }));
    s.Then(Click(&add, IDOK));
    s.Then(WaitGone(&add));
    s.Then(Do([&] {
        EXPECT_EQ(Items(dlg, IDC_CONVERT_LIST), upper);
        g_buttonProc = (WNDPROC)SetWindowLongPtrA(GetDlgItem(dlg, IDC_CONVERT_RUN), GWLP_WNDPROC,
                                                  (LONG_PTR)CountingButtonProc);
        SetWindowLongPtrA(GetDlgItem(dlg, IDCANCEL), GWLP_WNDPROC, (LONG_PTR)CountingButtonProc);
        g_listProc = (WNDPROC)SetWindowLongPtrA(GetDlgItem(dlg, IDC_CONVERT_LIST), GWLP_WNDPROC,
                                                (LONG_PTR)CountingListProc);
        mid.dlg = dlg;
        for (int id : kRunDialogControls)
            enabledBefore.push_back(IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE);
        poker = CreateThread(NULL, 0, PokeTheRun, &mid, 0, NULL);
    }));
    s.Then(Click(&dlg, IDC_CONVERT_RUN));
    s.Then(WaitBoxes(catcher_, 1));
    s.Then([&] { return WaitForSingleObject(poker, 0) == WAIT_OBJECT_0; });
    // Anything kept for later would be acted on by now.
    s.Then(Do([&] { PumpUntil([] { return false; }, 300); }));
    s.Then([&] { return !IsWindow(dlg) || (IsWindowEnabled(dlg) && GetWindow(dlg, GW_ENABLEDPOPUP) == NULL); });
    s.Then(Do([&] {
        EXPECT_TRUE(IsWindowVisible(dlg)) << "the dialog was closed";
        std::vector<bool> enabledAfter;
        for (int id : kRunDialogControls)
            enabledAfter.push_back(IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE);
        EXPECT_EQ(enabledAfter, enabledBefore);
        EXPECT_EQ(WindowText(dlg), kConvCaption);
    }));
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98, 60000));
    ASSERT_NE(poker, (HANDLE)NULL);
    WaitForSingleObject(poker, 30000);
    CloseHandle(poker);
    catcher_.onBox = nullptr;

    EXPECT_TRUE(mid.tickPainted) << "the tick was not painted while the run worked";
    EXPECT_TRUE(mid.repainted) << "the dialog was not repainted while the run worked";
    EXPECT_TRUE(mid.pokedDuring) << "the run ended before the input was made: too short a run";
    EXPECT_TRUE(mid.greyed) << "controls other than Close were enabled while the run worked";
    EXPECT_EQ(g_inputSeen, 0) << "input reached the dialog's controls";
    ExpectBoxes(catcher_.boxes, { kDone }, dlg);
    ExpectConverted(fs98, fs98 + "\\Texture\\FlikBack", upper);
}

// One way to ask a working run to stop, made from another thread.
struct StopWay {
    const char* name;
    void (*ask)(HWND dlg);
};

void PostKey(HWND to, UINT down, WPARAM key, LPARAM flags)
{
    PostMessageA(to, down, key, flags);
    PostMessageA(to, down == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP, key, flags | 0xC0000000);
}

const StopWay kStopWays[] = {
    { "Esc on the list",
      [](HWND dlg) { PostKey(GetDlgItem(dlg, IDC_CONVERT_LIST), WM_KEYDOWN, VK_ESCAPE, 0x00010001); } },
    { "Alt+F4", [](HWND dlg) { PostKey(dlg, WM_SYSKEYDOWN, VK_F4, 0x20000001); } },
    { "a click on Close",
      [](HWND dlg) {
          HWND close = GetDlgItem(dlg, IDCANCEL);
          PostMessageA(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
          PostMessageA(close, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
      } },
    { "Close's command posted",
      [](HWND dlg) { PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); } },
    { "Close's command sent",
      [](HWND dlg) {
          DWORD_PTR r = 0;
          SendMessageTimeoutA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0, SMTO_NORMAL,
                              10000, &r);
      } },
    { "a click on the close box",
      [](HWND dlg) {
          PostMessageA(dlg, WM_NCLBUTTONDOWN, HTCLOSE, 0);
          PostMessageA(dlg, WM_NCLBUTTONUP, HTCLOSE, 0);
      } },
    { "the close box's command", [](HWND dlg) { PostMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); } },
    { "WM_CLOSE posted", [](HWND dlg) { PostMessageA(dlg, WM_CLOSE, 0, 0); } },
    { "WM_CLOSE sent",
      [](HWND dlg) {
          DWORD_PTR r = 0;
          SendMessageTimeoutA(dlg, WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &r);
      } },
};

struct StopPoke {
    HWND dlg = NULL;
    const StopWay* way = NULL;
    std::atomic<bool> ended{ false };
    bool askedDuring = false;
};

DWORD WINAPI AskToStop(void* arg)
{
    StopPoke* p = (StopPoke*)arg;
    HWND tick = GetDlgItem(p->dlg, IDC_TICK);
    // Once the first texture is done.
    if (!WaitFor([&] { return IsWindowVisible(tick) || p->ended; }))
        return 1;
    p->way->ask(p->dlg);
    p->askedDuring = !p->ended;
    return 0;
}

// Each way of stopping stops a run between two textures: the dialog stays,
// one warning says how many were converted and that the rest were not
// started, and the textures are exactly that many converted (each with its
// backup), in list order, the others untouched and not backed up.
TEST_F(DialogTest, EscCloseAndTheCloseBoxStopARunBetweenTwoTextures)
{
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        char name[16];
        snprintf(name, sizeof name, "S%04d.R8", i);
        names.push_back(name);
    }
    for (const StopWay& way : kStopWays) {
        SCOPED_TRACE(way.name);
        ClearRegistry();
        std::string install = Install(way.name, kFs98Key, "Path", names);
        StartMain();
        catcher_.Clear();
        StopPoke poke;
        poke.way = &way;
        catcher_.onBox = [&](HWND, const CaughtBox&) { poke.ended = true; };
        HANDLE asker = NULL;
        HWND dlg = NULL, add = NULL;
        std::vector<std::string> order;
        Script s;
        s.Then(WaitDialog(kConvCaption, &dlg));
        s.Then(Do([&] { SelectAll(dlg, IDC_CONVERT_LIST); }));
        s.Then(Click(&dlg, IDC_REMOVE_TEXTURES));
        s.Then(Click(&dlg, IDC_ADD_TEXTURES));
        s.Then(WaitDialog(kAddCaption, &add));
        s.Then(Do([&] { SelectAll(add, IDC_ADD_LIST); }));
        s.Then(Click(&add, IDOK));
        s.Then(WaitGone(&add));
        s.Then(Do([&] {
            order = Items(dlg, IDC_CONVERT_LIST);
            poke.dlg = dlg;
            asker = CreateThread(NULL, 0, AskToStop, &poke, 0, NULL);
        }));
        s.Then(Click(&dlg, IDC_CONVERT_RUN));
        s.Then(WaitBoxes(catcher_, 1));
        s.Then([&] { return WaitForSingleObject(asker, 0) == WAIT_OBJECT_0; });
        // A stop kept for later would close the dialog by now.
        s.Then(Do([&] { PumpUntil([] { return false; }, 300); }));
        s.Then(WaitIdle(&dlg));
        s.Then(Do([&] {
            EXPECT_TRUE(IsWindowVisible(dlg)) << "the dialog was closed";
            EXPECT_EQ(WindowText(dlg), kConvCaption);
        }));
        s.Then(Click(&dlg, IDCANCEL));
        s.Then(WaitGone(&dlg));
        ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98, 60000));
        ASSERT_NE(asker, (HANDLE)NULL);
        WaitForSingleObject(asker, 30000);
        CloseHandle(asker);
        catcher_.onBox = nullptr;
        StopMain();

        ASSERT_TRUE(poke.askedDuring) << "the run ended before it was asked to stop";
        ASSERT_EQ(catcher_.boxes.size(), 1u);
        const CaughtBox& box = catcher_.boxes[0];
        EXPECT_EQ(box.caption, "Task Stopped");
        EXPECT_STREQ(IconName(box.icon), "warning");
        int done = -1, of = -1, rest = -1;
        ASSERT_EQ(sscanf(box.text.c_str(),
                         "Stopped: night light flicker removed from %d of %d textures; the other "
                         "%d were not started.",
                         &done, &of, &rest),
                  3)
            << box.text;
        EXPECT_EQ(of, (int)names.size());
        EXPECT_GT(done, 0);
        EXPECT_GT(rest, 0) << "the run did not stop";
        EXPECT_EQ(done + rest, of);
        ASSERT_EQ(order.size(), names.size());
        if (done < 0 || done > (int)order.size())
            continue;
        std::vector<std::string> converted(order.begin(), order.begin() + done);
        std::vector<std::string> untouched(order.begin() + done, order.end());
        ExpectConverted(install, install + "\\Texture\\FlikBack", converted);
        ExpectUntouched(install, untouched);
        for (const std::string& n : untouched)
            EXPECT_FALSE(FileExists(install + "\\Texture\\FlikBack\\" + n)) << n << " was backed up";
    }
}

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
        SelectEntries(add, IDC_ADD_LIST, { IndexOf(listed, "CITY.R8"), IndexOf(listed, "EXTRA.R8") });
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
        EXPECT_EQ(catcher_.boxes[i].text.find(" CITY.R8"), std::string::npos) << catcher_.boxes[i].text;
    }
    ExpectBox(catcher_.boxes.back(), { kRunEndCaption,
                                       "Night light flicker removed from 3 of 11 textures.\n\n"
                                       "Not converted: " + missing + ".",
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
        s.Then(c.how == -1 ? PressEsc(&add) : c.how == -2 ? PressCloseBox(&add) : Click(&add, c.how));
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
                                  std::string(MESSAGE_CAP - 1, 'C'), std::string(MESSAGE_CAP, 'D') };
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

// ---- information dialogs ----------------------------------------------------------

// Esc and the close box leave the dialog open; only OK closes it.
void OnlyOkCloses(Script& s, HWND* dlg)
{
    s.Then(PressEsc(dlg));
    s.Then(PressCloseBox(dlg));
    s.Then(Do([dlg] { EXPECT_TRUE(IsWindowVisible(*dlg)) << WindowText(*dlg); }));
    s.Then(Click(dlg, IDOK));
    s.Then(WaitGone(dlg));
}

struct PathsSeen {
    std::string fs98, fs95;
};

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
    EXPECT_EQ(before.fs95, "Not installed");

    HWND file = NULL;
    Script s;
    s.Then(WaitDialog("Find FS95 Directory", &file));
    s.Then(Do([&] {
        // The file name box is a combo box (cmb13) or an edit (edt1).
        HWND name = GetDlgItem(file, 0x47c);
        if (name == NULL)
            name = GetDlgItem(file, 0x480);
        ASSERT_NE(name, (HWND)NULL);
        SetWindowTextA(name, (tmp_ / "Sims\\FS95\\FLTSIM95.CFG").c_str());
        PostMessageA(file, WM_COMMAND, IDOK, 0);
    }));
    s.Then(WaitGone(&file));
    ASSERT_TRUE(s.Run(main_, IDM_LOCATE_FS95));

    PathsSeen after;
    ReadPaths(main_, &after);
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
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size());
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "");
    // Restrictions: lines 2 to 19, each opening line followed by its
    // continuation lines (0, 1, 2, 1, 2, 4, 1 of them).
    const int continuations[7] = { 0, 1, 2, 1, 2, 4, 1 };
    size_t at = 1;
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r + 1);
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
        CheckConditions(dlg);
    }));
    OnlyOkCloses(s, &dlg);
    ASSERT_TRUE(s.Run(main_, IDM_CONDITIONS));
    EXPECT_TRUE(catcher_.boxes.empty());
}

// Counts of a control's client pixels: red, button face, white.
struct Pixels {
    int red = 0, face = 0, white = 0;
};

Pixels CountPixels(HWND ctl)
{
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
    ASSERT_NE(brush, (HBRUSH)NULL);
    EXPECT_EQ(GetObjectType(brush), 0u) << "the brush outlived the dialog";
    EXPECT_TRUE(catcher_.boxes.empty());
}

}  // namespace
