// The main window as a user meets it: geometry, buttons, menu, detection of
// the two simulators and locating FS95 by hand.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../app/app.h"
#include "../../textures/backup.h"
#include "../../textures/editions.h"
#include "../../resources/resource.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

bool Grayed(HWND wnd, int id)
{
    UINT state = GetMenuState(GetMenu(wnd), id, MF_BYCOMMAND);
    return (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

bool ButtonEnabled(HWND wnd, int id)
{
    return IsWindowEnabled(GetDlgItem(wnd, id)) != FALSE;
}

// Creates the main window as WinMain does and destroys it at the end.
class MainWindow {
public:
    MainWindow()
    {
        HINSTANCE inst = GetModuleHandleA(NULL);
        EXPECT_TRUE(RegisterMainClass(inst));
        wnd_ = CreateMainWindow(inst);
        EXPECT_NE(wnd_, (HWND)NULL);
    }
    ~MainWindow()
    {
        if (IsWindow(wnd_))
            DestroyWindow(wnd_);
        // Drop the quit message the destruction posts.
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        }
    }
    HWND hwnd() const { return wnd_; }

private:
    HWND wnd_ = NULL;
};

enum ValueKind { kAbsentKey, kAbsentValue, kShortValue, kNoTerminator, kTooLong, kFullField };

struct DetectCase {
    const char* label;
    ValueKind fs98;
    ValueKind fs95;
};

std::string ValueFor(ValueKind kind, const std::string& base)
{
    switch (kind) {
    case kTooLong: return base + "\\" + std::string(320, 'L');
    case kFullField: return base + "\\" + std::string(300 - 2 - base.size(), 'F');  // 299 chars
    default: return base;
    }
}

void Seed(const char* key, const char* name, ValueKind kind, const std::string& value)
{
    if (kind == kAbsentKey)
        return;
    RegistrySandbox::CreateKey(HKEY_LOCAL_MACHINE, key);
    if (kind == kAbsentValue)
        return;
    RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, key, name, value, kind != kNoTerminator);
}

bool Accepted(ValueKind kind)
{
    return kind == kShortValue || kind == kNoTerminator || kind == kFullField;
}

class Detection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detection, ButtonsMenuAndRecordsFollowTheRegistry)
{
    const DetectCase& c = GetParam();
    RegistrySandbox sandbox;
    BoxCatcher boxes;
    const std::string fs98 = ValueFor(c.fs98, "C:\\Games\\FS98");
    const std::string fs95 = ValueFor(c.fs95, "D:\\FS95 \xE9t\xE9");
    ASSERT_EQ(ValueFor(kFullField, "C:\\Games\\FS98").size(), 299u);
    Seed(kFs98Key, "Path", c.fs98, fs98);
    Seed(kFs95Key, "InstallDir", c.fs95, fs95);

    MainWindow main;
    HWND w = main.hwnd();
    Edition* e98 = GetEdition(EDITION_FS98);
    Edition* e95 = GetEdition(EDITION_FS95);

    bool has98 = Accepted(c.fs98);
    bool has95 = Accepted(c.fs95);
    EXPECT_EQ(e98->present, has98);
    EXPECT_EQ(e95->present, has95);
    EXPECT_EQ(std::string(e98->installFolder), has98 ? fs98 : std::string());
    EXPECT_EQ(std::string(e95->installFolder), has95 ? fs95 : std::string());
    EXPECT_EQ(ButtonEnabled(w, IDC_REMOVE_FS98), has98);
    EXPECT_EQ(ButtonEnabled(w, IDC_RESTORE_FS98), has98);
    EXPECT_EQ(ButtonEnabled(w, IDC_REMOVE_FS95), has95);
    EXPECT_EQ(ButtonEnabled(w, IDC_RESTORE_FS95), has95);
    EXPECT_TRUE(ButtonEnabled(w, IDC_EXIT));
    EXPECT_EQ(Grayed(w, IDM_REMOVE_FS98), !has98);
    EXPECT_EQ(Grayed(w, IDM_RESTORE_FS98), !has98);
    EXPECT_EQ(Grayed(w, IDM_REMOVE_FS95), !has95);
    EXPECT_EQ(Grayed(w, IDM_RESTORE_FS95), !has95);
    // Only an FS95 key without a usable value lets the user locate it.
    EXPECT_EQ(Grayed(w, IDM_LOCATE_FS95), c.fs95 == kAbsentKey || has95);
    for (int id : { IDM_EXIT, IDM_PATHS, IDM_ABOUT, IDM_CONDITIONS })
        EXPECT_FALSE(Grayed(w, id)) << id;
    // Detection never reports anything.
    EXPECT_TRUE(boxes.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Detection,
    ::testing::Values(DetectCase{ "NoKeys", kAbsentKey, kAbsentKey },
                      DetectCase{ "KeysWithoutValues", kAbsentValue, kAbsentValue },
                      DetectCase{ "BothPresent", kShortValue, kShortValue },
                      DetectCase{ "StoredWithoutTerminator", kNoTerminator, kNoTerminator },
                      DetectCase{ "ValuesTooLong", kTooLong, kTooLong },
                      DetectCase{ "FullFieldAccepted", kFullField, kFullField },
                      DetectCase{ "Fs98OnlyFs95KeyEmpty", kShortValue, kAbsentValue },
                      DetectCase{ "Fs95OnlyNoFs98Key", kAbsentKey, kShortValue }),
    [](const ::testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.label); });

// Only an absolute folder is an install folder: paths composed from any other
// value would name a folder that depends on where the program was started,
// or none at all. Such a value counts as unreadable.
struct FolderForm {
    const char* label;
    const char* value;
    bool accepted;
};

class DetectionForms : public ::testing::TestWithParam<FolderForm> {};

TEST_P(DetectionForms, OnlyAnAbsoluteFolderIsAnInstall)
{
    const FolderForm& c = GetParam();
    RegistrySandbox sandbox;
    BoxCatcher boxes;
    RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", c.value);
    RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs95Key, "InstallDir", c.value);
    MainWindow main;
    HWND w = main.hwnd();
    const struct {
        EditionId id;
        const char* name;
        int removeButton, restoreButton, removeMenu, restoreMenu;
    } editions[] = {
        { EDITION_FS98, "FS98", IDC_REMOVE_FS98, IDC_RESTORE_FS98, IDM_REMOVE_FS98,
          IDM_RESTORE_FS98 },
        { EDITION_FS95, "FS95", IDC_REMOVE_FS95, IDC_RESTORE_FS95, IDM_REMOVE_FS95,
          IDM_RESTORE_FS95 },
    };
    for (const auto& e : editions) {
        const Edition* ed = GetEdition(e.id);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(ed->present, c.accepted);
        EXPECT_EQ(std::string(ed->installFolder), c.accepted ? c.value : "");
        EXPECT_EQ(ButtonEnabled(w, e.removeButton), c.accepted);
        EXPECT_EQ(ButtonEnabled(w, e.restoreButton), c.accepted);
        EXPECT_EQ(Grayed(w, e.removeMenu), !c.accepted);
        EXPECT_EQ(Grayed(w, e.restoreMenu), !c.accepted);
    }
    // The FS95 key opens, so a refused value leaves FS95 to be located by hand.
    EXPECT_EQ(Grayed(w, IDM_LOCATE_FS95), c.accepted);
    EXPECT_TRUE(boxes.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DetectionForms,
    ::testing::Values(FolderForm{ "Folder", "C:\\Games\\FS98", true },
                      FolderForm{ "LowerCaseDrive", "d:\\fs98", true },
                      FolderForm{ "DriveRootAsLocated", "C:", true },
                      FolderForm{ "DriveRootWithBackslash", "C:\\", true },
                      FolderForm{ "TrailingBackslash", "C:\\FS98\\", true },
                      FolderForm{ "InnerSpaces", "C:\\Program Files\\FS 98", true },
                      FolderForm{ "Share", "\\\\server\\games", true },
                      FolderForm{ "FolderOnAShare", "\\\\server\\games\\FS98", true },
                      FolderForm{ "Quoted", "\"C:\\FS98\"", false },
                      FolderForm{ "LeadingSpace", " C:\\FS98", false },
                      FolderForm{ "TrailingSpace", "C:\\FS98 ", false },
                      FolderForm{ "Relative", "FS98", false },
                      FolderForm{ "DotRelative", ".\\FS98", false },
                      FolderForm{ "RootOfTheCurrentDrive", "\\FS98", false },
                      FolderForm{ "DriveRelative", "C:FS98", false },
                      FolderForm{ "ServerWithoutShare", "\\\\server", false },
                      FolderForm{ "EmptyShare", "\\\\server\\", false },
                      FolderForm{ "EmptyServer", "\\\\\\games", false },
                      FolderForm{ "LiteralPrefix", "\\\\?\\C:\\FS98", false },
                      FolderForm{ "DeviceNamespace", "\\\\.\\C:", false },
                      FolderForm{ "StreamColon", "C:\\FS98:x", false },
                      FolderForm{ "Wildcard", "C:\\FS*", false },
                      FolderForm{ "Tab", "C:\\FS98\t", false }),
    [](const ::testing::TestParamInfo<FolderForm>& info) { return std::string(info.param.label); });

TEST(Detection, WrongTypeIsNotAFolder)
{
    RegistrySandbox sandbox;
    DWORD number = 0x00433A5C;  // bytes that would read as "\:C"
    RegistrySandbox::SetRaw(HKEY_LOCAL_MACHINE, kFs98Key, "Path", REG_DWORD, &number,
                            sizeof number);
    RegistrySandbox::SetRaw(HKEY_LOCAL_MACHINE, kFs95Key, "InstallDir", REG_BINARY, "C:\\FS95", 7);
    MainWindow main;
    EXPECT_FALSE(GetEdition(EDITION_FS98)->present);
    EXPECT_FALSE(GetEdition(EDITION_FS95)->present);
    EXPECT_STREQ(GetEdition(EDITION_FS95)->installFolder, "");
    EXPECT_FALSE(Grayed(main.hwnd(), IDM_LOCATE_FS95));
}

TEST(MainWindowLayout, ClassWindowButtonsAndMenu)
{
    RegistrySandbox sandbox;
    MainWindow main;
    HWND w = main.hwnd();

    char cls[64];
    GetClassNameA(w, cls, sizeof cls);
    EXPECT_STREQ(cls, "Flicker");
    EXPECT_EQ(WindowText(w), kMainTitle);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(NULL), "Flicker", &wc));
    EXPECT_EQ(wc.style, (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.hbrBackground, (HBRUSH)(COLOR_MENU + 1));
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_NE(wc.hIcon, (HICON)NULL);
    EXPECT_EQ(wc.hCursor, LoadCursorA(NULL, IDC_ARROW));

    LONG style = GetWindowLongA(w, GWL_STYLE);
    LONG want = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(style & want, want);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD), 0);
    EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
    EXPECT_EQ(GetParent(w), (HWND)NULL);
    EXPECT_EQ(GetWindow(w, GW_OWNER), (HWND)NULL);

    RECT r;
    GetWindowRect(w, &r);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 360);
    EXPECT_EQ(r.left, (sw - 360) / 2);
    EXPECT_EQ(r.top, (sh - 360) / 2);

    RECT client;
    GetClientRect(w, &client);
    struct {
        int id;
        const char* caption;
        int y, width, height;
    } buttons[] = {
        { kRemoveFs98Button, "Remove FS98 Flicker", 25, 180, 30 },
        { kRemoveFs95Button, "Remove FS95 Flicker", 80, 180, 30 },
        { kRestoreFs98Button, "Restore FS98 Flicker", 140, 180, 30 },
        { kRestoreFs95Button, "Restore FS95 Flicker", 190, 180, 30 },
        { kExitButton, "E&xit", 260, 90, 30 },
    };
    HWND child = GetWindow(w, GW_CHILD);
    for (auto& b : buttons) {
        SCOPED_TRACE(b.caption);
        // Created in table order.
        ASSERT_NE(child, (HWND)NULL);
        EXPECT_EQ(GetDlgCtrlID(child), b.id);
        child = GetWindow(child, GW_HWNDNEXT);
        HWND btn = GetDlgItem(w, b.id);
        GetClassNameA(btn, cls, sizeof cls);
        EXPECT_STREQ(cls, "Button");
        EXPECT_EQ(WindowText(btn), b.caption);
        LONG bs = GetWindowLongA(btn, GWL_STYLE);
        EXPECT_EQ(bs & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
        EXPECT_EQ(bs & (BS_TYPEMASK | WS_TABSTOP), BS_PUSHBUTTON);
        EXPECT_EQ(GetWindowLongA(btn, GWL_EXSTYLE), 0);
        RECT br;
        GetWindowRect(btn, &br);
        MapWindowPoints(NULL, w, (POINT*)&br, 2);
        EXPECT_EQ(br.left, (client.right - b.width) / 2);
        EXPECT_EQ(br.top, b.y);
        EXPECT_EQ(br.right - br.left, b.width);
        EXPECT_EQ(br.bottom - br.top, b.height);
    }
    EXPECT_EQ(child, (HWND)NULL);
}

// The menu resource itself, with the states it has before detection.
TEST(MainWindowLayout, MenuResource)
{
    HMENU menu = LoadMenuA(GetModuleHandleA(NULL), "MAINM");
    ASSERT_NE(menu, (HMENU)NULL);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    int pos[4] = { 0, 0, 0, 0 };
    for (int p = 0; p < 4; ++p) {
        char text[128];
        GetMenuStringA(menu, p, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, kMainMenuPopups[p]);
    }
    int counts[4] = { 0, 0, 0, 0 };
    for (const MenuEntry& it : kMainMenu) {
        HMENU sub = GetSubMenu(menu, it.popup);
        ASSERT_NE(sub, (HMENU)NULL);
        int at = pos[it.popup]++;
        ++counts[it.popup];
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof mii;
        char text[128] = "";
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
        mii.dwTypeData = text;
        mii.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(sub, at, TRUE, &mii));
        if (it.text == NULL) {
            EXPECT_TRUE(mii.fType & MFT_SEPARATOR) << it.popup << "/" << at;
            continue;
        }
        EXPECT_STREQ(text, it.text);
        EXPECT_EQ((int)mii.wID, it.id);
        EXPECT_EQ((mii.fState & MFS_GRAYED) != 0, it.grayed) << it.text;
    }
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, p)), counts[p]);
    DestroyMenu(menu);
}

TEST(MainWindowCommands, ExitPathsDestroyTheWindow)
{
    RegistrySandbox sandbox;
    for (WPARAM id : { (WPARAM)IDC_EXIT, (WPARAM)IDM_EXIT }) {
        MainWindow main;
        HWND w = main.hwnd();
        // An unknown command and a notification code on an exit ID do nothing.
        SendMessageA(w, WM_COMMAND, 9999, 0);
        SendMessageA(w, WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_SETFOCUS), 0);
        EXPECT_TRUE(IsWindow(w));
        SendMessageA(w, WM_COMMAND, id, 0);
        EXPECT_FALSE(IsWindow(w)) << id;
        MSG msg;
        bool quit = false;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            if (msg.message == WM_QUIT) {
                quit = true;
                EXPECT_EQ(msg.wParam, 0u);
            }
        EXPECT_TRUE(quit);
    }
    MainWindow main;
    SendMessageA(main.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(main.hwnd()));
}

// A greyed button's command posted all the same (any program can post it):
// a simulator that was not found opens no dialog, shows no box and touches
// no file, even with a backup folder on record from an earlier install.
// Without its install folder the texture folder would be the current
// drive's "\Texture", which is made here with a texture to convert and
// one to restore.
TEST(MainWindowCommands, ASimulatorNotFoundDoesNothingOnItsCommands)
{
    RegistrySandbox sandbox;
    TempDir tmp;
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(tmp.path().c_str()));
    char full[MAX_PATH];
    GetFullPathNameA("\\Texture", sizeof full, full, NULL);
    const std::string drive = full;
    ASSERT_FALSE(DirExists(drive)) << drive << " was there before the test";
    MakeDir(drive);
    WriteFileBytes(drive + "\\CITY.R8", MakeTexture(kTextureSize, 1));
    MakeDir(tmp / "Kept");
    WriteFileBytes(tmp / "Kept\\BURB.R8", MakeTexture(kTextureSize, 2));
    RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", tmp / "Kept");
    RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path95", tmp / "Kept");
    // FS95's key without a folder: not found, though it could be located.
    RegistrySandbox::CreateKey(HKEY_LOCAL_MACHINE, kFs95Key);
    const std::map<std::string, std::string> before = FolderTree(tmp.path());
    const std::map<std::string, std::string> driveBefore = FolderTree(drive);

    MainWindow main;
    HWND w = main.hwnd();
    ASSERT_FALSE(GetEdition(EDITION_FS98)->present);
    ASSERT_FALSE(GetEdition(EDITION_FS95)->present);
    std::vector<std::string> opened;
    BoxCatcher catcher;
    catcher.onDialog = [&](HWND dlg) {
        opened.push_back(WindowText(dlg));
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    };
    for (int id : { IDC_REMOVE_FS98, IDM_REMOVE_FS98, IDC_RESTORE_FS98, IDM_RESTORE_FS98,
                    IDC_REMOVE_FS95, IDM_REMOVE_FS95, IDC_RESTORE_FS95, IDM_RESTORE_FS95 }) {
        SCOPED_TRACE(id);
        PostMessageA(w, WM_COMMAND, (WPARAM)id, 0);
        // Long enough for a dialog or a box to come up, had one been opened.
        PumpUntil([&] { return !opened.empty() || !catcher.boxes.empty(); }, 500);
        EXPECT_TRUE(opened.empty()) << "a dialog opened: " << opened.front();
        EXPECT_TRUE(catcher.boxes.empty()) << ShowBoxes(catcher.boxes);
        opened.clear();
        catcher.Clear();
        EXPECT_TRUE(IsWindowEnabled(w)) << "the window was left disabled";
    }
    EXPECT_TRUE(FolderTree(tmp.path()) == before) << "a file was touched";
    EXPECT_TRUE(FolderTree(drive) == driveBefore) << "the drive's \\Texture was touched";
    SetCurrentDirectoryA(saved);
    RemoveTree(drive);
}

// ---- locating FS95 by hand ----------------------------------------------------

// Answers the open-file dialog with a typed name, or cancels it.
struct FileDialogScript {
    std::string typed;  // empty: cancel
    std::string title;  // seen caption
    bool seen = false;
};

FileDialogScript* g_script;

void AnswerFileDialog(HWND dlg)
{
    g_script->seen = true;
    g_script->title = WindowText(dlg);
    if (g_script->typed.empty()) {
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // The file name box is a combo box (cmb13) or an edit (edt1).
    HWND name = GetDlgItem(dlg, 0x47c);
    if (name == NULL)
        name = GetDlgItem(dlg, 0x480);
    ASSERT_NE(name, (HWND)NULL);
    SetWindowTextA(name, g_script->typed.c_str());
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
}

// Runs command 341 with the dialog answered by `typed`.
bool Locate(HWND main, const std::string& typed, FileDialogScript* script)
{
    BoxCatcher catcher;
    catcher.onDialog = AnswerFileDialog;
    script->typed = typed;
    g_script = script;
    PostMessageA(main, WM_COMMAND, IDM_LOCATE_FS95, 0);
    // The command returns once the dialog has closed.
    bool done = PumpUntil([&] { return script->seen && GetWindow(main, GW_ENABLEDPOPUP) == NULL; },
                          10000);
    PumpUntil([] { return false; }, 100);
    g_script = NULL;
    return done && catcher.boxes.empty();
}

TEST(LocateFs95, ChosenFileGivesItsFolder)
{
    TempDir tmp;
    MakeDir(tmp / "FS95");
    WriteFileBytes(tmp / "FS95\\FLTSIM95.CFG", "x");
    struct {
        std::string typed, folder;
    } cases[] = {
        { tmp / "FS95\\FLTSIM95.CFG", tmp / "FS95" },
        // A name that does not exist, in a folder that does.
        { tmp / "FS95\\NOSUCH.CFG", tmp / "FS95" },
        { "C:\\FLTSIM95.CFG", "C:" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        RegistrySandbox sandbox;
        RegistrySandbox::CreateKey(HKEY_LOCAL_MACHINE, kFs95Key);  // key, no value
        MainWindow main;
        HWND w = main.hwnd();
        ASSERT_FALSE(Grayed(w, IDM_LOCATE_FS95));
        ASSERT_FALSE(ButtonEnabled(w, IDC_REMOVE_FS95));
        FileDialogScript script;
        ASSERT_TRUE(Locate(w, c.typed, &script));
        EXPECT_EQ(script.title, "Find FS95 Directory");
        Edition* ed = GetEdition(EDITION_FS95);
        EXPECT_EQ(std::string(ed->installFolder), c.folder);
        EXPECT_TRUE(ed->present);
        EXPECT_TRUE(ButtonEnabled(w, IDC_REMOVE_FS95));
        EXPECT_TRUE(ButtonEnabled(w, IDC_RESTORE_FS95));
        // The menu items stay as they were; the user may locate again.
        EXPECT_TRUE(Grayed(w, IDM_REMOVE_FS95));
        EXPECT_TRUE(Grayed(w, IDM_RESTORE_FS95));
        EXPECT_FALSE(Grayed(w, IDM_LOCATE_FS95));
        // FS98 is left alone.
        EXPECT_FALSE(GetEdition(EDITION_FS98)->present);
        EXPECT_FALSE(ButtonEnabled(w, IDC_REMOVE_FS98));
    }
}

TEST(LocateFs95, CancelChangesNothing)
{
    RegistrySandbox sandbox;
    RegistrySandbox::CreateKey(HKEY_LOCAL_MACHINE, kFs95Key);
    MainWindow main;
    HWND w = main.hwnd();
    FileDialogScript script;
    ASSERT_TRUE(Locate(w, "", &script));
    EXPECT_TRUE(script.seen);
    Edition* ed = GetEdition(EDITION_FS95);
    EXPECT_STREQ(ed->installFolder, "");
    EXPECT_FALSE(ed->present);
    EXPECT_FALSE(ButtonEnabled(w, IDC_REMOVE_FS95));
    EXPECT_FALSE(ButtonEnabled(w, IDC_RESTORE_FS95));
    EXPECT_FALSE(Grayed(w, IDM_LOCATE_FS95));
}

// ---- the count of a long job ------------------------------------------------------

// What a window showed each time its title took a count during a job, read
// there and then, in the program's own process: the menu bar's state
// cannot be read from another process under Wine.
struct TitleWatch {
    WNDPROC old = NULL;
    std::string title;
    std::function<int()> doneNow;  // the files the job has finished, counted on disk
    bool mainWindow = false;
    int counts = 0;
    std::vector<std::string> ahead;  // counts that were not the work done
    std::set<std::string> enabled;   // what could be used meanwhile
};
TitleWatch g_watch;

int FilesIn(const std::string& folder, const char* pattern)
{
    int n = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do
        n += (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return n;
}

LRESULT CALLBACK WatchTitle(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    // "N of M - <title>", the count first.
    const std::string tail = " - " + g_watch.title;
    const char* text = (const char*)lp;
    size_t len = text != NULL ? strlen(text) : 0;
    if (msg == WM_SETTEXT && text != NULL && len > tail.size() &&
        strcmp(text + len - tail.size(), tail.c_str()) == 0) {
        std::string count;
        for (const char* c = text; c < text + len - tail.size(); ++c)
            if (*c != ',')
                count += *c;
        int done = -1, of = -1;
        if (sscanf(count.c_str(), "%d of %d", &done, &of) == 2) {
            ++g_watch.counts;
            int finished = g_watch.doneNow();
            if (done != finished)
                g_watch.ahead.push_back(std::string(text) + " with " + std::to_string(finished) +
                                        " done");
            if (g_watch.mainWindow) {
                HMENU menu = GetMenu(w);
                for (int pos = 0; pos < GetMenuItemCount(menu); ++pos)
                    if ((GetMenuState(menu, pos, MF_BYPOSITION) & MF_GRAYED) == 0)
                        g_watch.enabled.insert("menu " + std::to_string(pos));
                for (int id : { IDC_REMOVE_FS98, IDC_RESTORE_FS98, IDC_REMOVE_FS95,
                                IDC_RESTORE_FS95, IDC_EXIT })
                    if (ButtonEnabled(w, id))
                        g_watch.enabled.insert("button " + std::to_string(id));
            }
        }
    }
    return CallWindowProcA(g_watch.old, w, msg, wp, lp);
}

// Runs `job` with `wnd`'s title watched.
void Watched(HWND wnd, const std::function<void()>& job)
{
    g_watch.title = WindowText(wnd);
    g_watch.old = (WNDPROC)SetWindowLongPtrA(wnd, GWLP_WNDPROC, (LONG_PTR)WatchTitle);
    job();
    SetWindowLongPtrA(wnd, GWLP_WNDPROC, (LONG_PTR)g_watch.old);
}

void ExpectCountsWereTheWork(const char* job)
{
    ASSERT_GT(g_watch.counts, 0) << "the " << job << " never showed its count";
    if (!g_watch.ahead.empty())
        ADD_FAILURE() << g_watch.ahead.size() << " of " << g_watch.counts
                      << " counts were not the work done, the first: " << g_watch.ahead[0];
}

// A job's size to begin with, and the most it is grown to on a machine
// that finishes it before its count is shown.
const int kLongJob = 1000;
const int kLongestJob = 16000;

std::string Numbered(int i)
{
    char name[16];
    snprintf(name, sizeof name, "T%04d.R8", i);
    return name;
}

// A restore long enough to show its count: each count in the title is the
// files restored by then, never one ahead, and meanwhile every menu of the
// bar and every button is greyed; afterwards all is as before.
TEST(LongJob, ARestoresCountIsItsWorkAndItsMenusAreGreyed)
{
    RegistrySandbox sandbox;
    TempDir tmp;
    BoxCatcher boxes;
    const std::string install = tmp / "FS98";
    ASSERT_TRUE(MakeDirLong(install) && MakeDirLong(install + "\\Texture"));
    Seed(kFs98Key, "Path", kShortValue, install);
    Seed(kFs95Key, "InstallDir", kShortValue, "C:\\FS95");
    MainWindow main;
    HWND w = main.hwnd();
    Edition* ed = GetEdition(EDITION_FS98);
    ASSERT_TRUE(ed->present);
    EstablishBackupFolder(ed);
    const std::string textures = install + "\\Texture";
    // Small backups of missing textures: cheap to make, and each restored
    // one is a texture there. A machine fast enough to finish before the
    // count is shown is given four times as many, afresh.
    int total = 0;
    for (int want = kLongJob; want <= kLongestJob; want *= 4) {
        for (; total < want; ++total)
            ASSERT_TRUE(WriteFileBytes(ed->backupFolder + ("\\" + Numbered(total)),
                                       Numbered(total)));
        for (int i = 0; i < total; ++i)
            DeleteFileA((textures + "\\" + Numbered(i)).c_str());
        boxes.Clear();
        g_watch = TitleWatch();
        g_watch.mainWindow = true;
        g_watch.doneNow = [&] { return FilesIn(textures, "*.r8"); };
        Watched(w, [&] { SendMessageA(w, WM_COMMAND, IDC_RESTORE_FS98, 0); });
        if (g_watch.counts > 0)
            break;
    }

    ASSERT_EQ(boxes.boxes.size(), 1u) << ShowBoxes(boxes.boxes);
    EXPECT_EQ(boxes.boxes[0].text, Restored(total).text);
    EXPECT_EQ(FilesIn(textures, "*.r8"), total);
    ExpectCountsWereTheWork("restore");
    for (const std::string& e : g_watch.enabled)
        ADD_FAILURE() << e << " could be used during the restore";
    EXPECT_EQ(WindowText(w), g_watch.title);
    HMENU menu = GetMenu(w);
    for (int pos = 0; pos < GetMenuItemCount(menu); ++pos)
        EXPECT_EQ(GetMenuState(menu, pos, MF_BYPOSITION) & MF_GRAYED, 0u) << "menu " << pos;
    EXPECT_TRUE(ButtonEnabled(w, IDC_RESTORE_FS98));
    EXPECT_TRUE(ButtonEnabled(w, IDC_EXIT));
}

// The same for a conversion run, on the window that holds its list: each
// count is the textures converted by then (each one's backup made first).
TEST(LongJob, ARunsCountIsItsWork)
{
    RegistrySandbox sandbox;
    TempDir tmp;
    ResetEditions();
    Edition* ed = InstallEdition(EDITION_FS98, tmp / "FS98");
    const std::string textures = tmp / "FS98\\Texture";
    ListHost host;
    SetWindowTextA(host.wnd, "Converting");
    EstablishBackupFolder(ed);
    const std::string backup = ed->backupFolder;
    std::vector<CaughtBox> boxes;
    int total = 0;
    for (int want = kLongJob; want <= kLongestJob; want *= 4) {
        // The textures of the round before back as they were, their backups gone.
        for (int i = 0; i < total; ++i)
            ASSERT_TRUE(MoveFileExA((backup + "\\" + Numbered(i)).c_str(),
                                    (textures + "\\" + Numbered(i)).c_str(),
                                    MOVEFILE_REPLACE_EXISTING));
        for (; total < want; ++total) {
            ASSERT_TRUE(WriteFileBytes(textures + "\\" + Numbered(total),
                                       MakeTexture(65536, (unsigned)total)));
            host.Add(Numbered(total));
        }
        g_watch = TitleWatch();
        g_watch.doneNow = [&] { return FilesIn(backup, "*.r8"); };
        Watched(host.wnd, [&] { boxes = host.Convert(ed); });
        if (g_watch.counts > 0)
            break;
    }

    ASSERT_EQ(boxes.size(), 1u) << ShowBoxes(boxes);
    EXPECT_EQ(boxes[0].text, "Night light flicker removed.");
    EXPECT_EQ(FilesIn(backup, "*.r8"), total);
    ExpectCountsWereTheWork("run");
    EXPECT_EQ(WindowText(host.wnd), "Converting");
}

}  // namespace
