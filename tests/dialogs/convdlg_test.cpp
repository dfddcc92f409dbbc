// The conversion dialog, opened through the main window's commands as a
// user opens them: its list, its backup path, its runs long and stopped.
#include "dialog_fixture.h"

using namespace dlgfixture;

namespace {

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
        { IDC_REMOVE_FS95, "Flight Simulator 95 Backup Path", fs95 + "\\Texture\\FlickBack",
          kCloseButton },
        // Key present, no "Path" yet.
        { IDC_REMOVE_FS98, "Flight Simulator 98 Backup Path", fs98 + "\\Texture\\FlikBack", kEsc },
        // Stored ones from here on.
        { IDM_REMOVE_FS95, "Flight Simulator 95 Backup Path", fs95 + "\\Texture\\FlickBack",
          kCloseBox },
        { IDM_REMOVE_FS98, "Flight Simulator 98 Backup Path", fs98 + "\\Texture\\FlikBack",
          kCloseButton },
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
    const std::string gone =
        " WARNING : This folder is not there. If it or the simulator was moved or "
        "reinstalled, see README.TXT before you convert or restore.";
    const std::string outside =
        " WARNING : This folder lies outside the simulator's folder, yet it "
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
        EXPECT_STREQ(IconName(catcher_.boxes[0].icon),
                     c.sentence.empty() ? "information" : "warning");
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
    RegistrySandbox::SetString(HKEY_USERS,
                               ".Default\\Software\\VB and VBA Program Settings\\Stedlite", "Path",
                               tmp_ / "FS98\\Texture\\FlikBack");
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
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
           (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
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
const int kRunDialogControls[] = { IDC_CONVERT_LIST,    IDC_CONVERT_RUN,      IDC_ADD_TEXTURES,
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
    m->repainted = WaitFor([&] {
                       return (Painted(dlg) && Painted(list) && Painted(run)) || m->ended;
                   }) &&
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
    s.Then([&] {
        return !IsWindow(dlg) || (IsWindowEnabled(dlg) && GetWindow(dlg, GW_ENABLEDPOPUP) == NULL);
    });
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
      [](HWND dlg) {
          PostKey(GetDlgItem(dlg, IDC_CONVERT_LIST), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
      } },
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
            EXPECT_FALSE(FileExists(install + "\\Texture\\FlikBack\\" + n))
                << n << " was backed up";
    }
}

}  // namespace
