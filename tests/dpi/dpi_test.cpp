// The main window, the six dialogs and the message boxes at the display's
// DPI: the main window's layout scaled from its 96-DPI design, and every
// text shown whole in its control. Runs in the test prefix (96 DPI) and in
// prefixes set to 120, 144 and 192 DPI (tests/versions); STEDLITE_EXPECT_DPI
// says which, so that a prefix whose setting did not take fails instead of
// passing at 96.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../app/app.h"
#include "../../dialogs/reporter.h"
#include "../../resources/resource.h"
#include "../dialogs/script.h"
#include "support.h"

using namespace testsupport;
using namespace dlgtest;

namespace {

int ScreenDpi()
{
    HDC dc = GetDC(NULL);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(NULL, dc);
    return dpi;
}

// The main window at each DPI: its outer size, and each button's y, width
// and height in table order (201 to 205), worked out by hand from the
// 96-DPI design (rounded to the nearest pixel, halves up).
struct Layout {
    int dpi;
    int window;
    int button[5][3];
};

// clang-format off
const Layout kLayouts[] = {
    { 96, 360, { { 25, 180, 30 }, { 80, 180, 30 }, { 140, 180, 30 }, { 190, 180, 30 }, { 260, 90, 30 } } },
    { 120, 450, { { 31, 225, 38 }, { 100, 225, 38 }, { 175, 225, 38 }, { 238, 225, 38 }, { 325, 113, 38 } } },
    { 144, 540, { { 38, 270, 45 }, { 120, 270, 45 }, { 210, 270, 45 }, { 285, 270, 45 }, { 390, 135, 45 } } },
    { 192, 720, { { 50, 360, 60 }, { 160, 360, 60 }, { 280, 360, 60 }, { 380, 360, 60 }, { 520, 180, 60 } } },
};
// clang-format on

const Layout* LayoutFor(int dpi)
{
    for (const Layout& l : kLayouts)
        if (l.dpi == dpi)
            return &l;
    return NULL;
}

// The size `text` takes in `ctl`'s own font (the system font when it has
// none set), with `flags` for DrawText and `width` for wrapping.
SIZE TextSize(HWND ctl, const std::string& text, UINT flags, int width = 0)
{
    HDC dc = GetDC(ctl);
    HFONT font = (HFONT)SendMessageA(ctl, WM_GETFONT, 0, 0);
    HGDIOBJ old = font != NULL ? SelectObject(dc, font) : NULL;
    RECT r = { 0, 0, width, 0 };
    DrawTextA(dc, text.c_str(), -1, &r, flags | DT_CALCRECT);
    if (old != NULL)
        SelectObject(dc, old);
    ReleaseDC(ctl, dc);
    SIZE s = { r.right - r.left, r.bottom - r.top };
    return s;
}

// The window's caption text fits its title bar beside the caption icon and
// the close button.
void ExpectCaptionFits(HWND wnd)
{
    std::string title = WindowText(wnd);
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    HFONT font = CreateFontIndirectA(&ncm.lfCaptionFont);
    HDC dc = GetDC(wnd);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE need;
    GetTextExtentPoint32A(dc, title.c_str(), (int)title.size(), &need);
    SelectObject(dc, old);
    ReleaseDC(wnd, dc);
    DeleteObject(font);
    RECT r;
    GetWindowRect(wnd, &r);
    int room = (r.right - r.left) - 2 * GetSystemMetrics(SM_CXFIXEDFRAME) -
               GetSystemMetrics(SM_CXSMICON) - GetSystemMetrics(SM_CXSIZE) -
               4 * GetSystemMetrics(SM_CXEDGE);
    EXPECT_LE(need.cx, room) << "caption cut: " << title;
    EXPECT_LE(need.cy, GetSystemMetrics(SM_CYCAPTION)) << title;
}

// Every control of `wnd` lies inside its client area and shows all of its
// text: a push button's caption with room for its edges, a group box's
// title, a static's text wrapped in its width (each line of a dialog's text
// made of lines on one line of its own), each list entry, and an icon's
// whole image.
void ExpectEverythingFits(HWND wnd)
{
    SCOPED_TRACE(WindowText(wnd));
    ExpectCaptionFits(wnd);
    RECT area;
    GetClientRect(wnd, &area);
    const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
    for (HWND c = GetWindow(wnd, GW_CHILD); c != NULL; c = GetWindow(c, GW_HWNDNEXT)) {
        // A message box is checked before it is shown: its controls' own
        // visibility counts.
        if (!(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE))
            continue;
        char cls[32];
        GetClassNameA(c, cls, sizeof cls);
        std::string text = WindowText(c);
        SCOPED_TRACE(testing::Message() << cls << " " << GetDlgCtrlID(c) << " \"" << text << "\"");
        RECT r, client;
        GetWindowRect(c, &r);
        MapWindowPoints(NULL, wnd, (POINT*)&r, 2);
        GetClientRect(c, &client);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.right && r.bottom <= area.bottom)
            << "outside its window: " << r.left << "," << r.top << "-" << r.right << ","
            << r.bottom;
        LONG style = GetWindowLongA(c, GWL_STYLE);
        if (!_stricmp(cls, "Button")) {
            UINT type = style & BS_TYPEMASK;
            SIZE need = TextSize(c, text, DT_SINGLELINE);
            if (type == BS_GROUPBOX) {
                // The title stands on the frame, a character's width in.
                EXPECT_LE(need.cx + 2 * TextSize(c, "0", DT_SINGLELINE).cx, client.right);
            } else {
                ASSERT_TRUE(type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) << type;
                // Inside the raised edge and the focus rectangle.
                EXPECT_LE(need.cx + 2 * (2 * edgeX + 1), client.right) << "wide " << need.cx;
                EXPECT_LE(need.cy + 2 * (2 * edgeY), client.bottom) << "tall " << need.cy;
            }
        } else if (!_stricmp(cls, "Static")) {
            UINT type = style & SS_TYPEMASK;
            if (type == SS_ICON) {
                HICON icon = (HICON)SendMessageA(c, STM_GETICON, 0, 0);
                ICONINFO ii = {};
                ASSERT_TRUE(icon != NULL && GetIconInfo(icon, &ii));
                BITMAP bm = {};
                GetObjectA(ii.hbmColor != NULL ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
                int w = bm.bmWidth, h = ii.hbmColor != NULL ? bm.bmHeight : bm.bmHeight / 2;
                DeleteObject(ii.hbmColor);
                DeleteObject(ii.hbmMask);
                EXPECT_LE(w, client.right) << "icon cut";
                EXPECT_LE(h, client.bottom) << "icon cut";
                continue;
            }
            ASSERT_TRUE(type == SS_LEFT || type == SS_CENTER) << type;
            UINT flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX * ((style & SS_NOPREFIX) != 0);
            SIZE need = TextSize(c, text, flags, client.right);
            EXPECT_LE(need.cx, client.right) << "a word wider than the control";
            EXPECT_LE(need.cy, client.bottom) << "clipped";
            // A message box's paragraphs are wrapped by the system to the
            // box it makes for them (a final box naming twenty files): only
            // a dialog's lines are each meant to stand on one line.
            if (text.find('\n') == std::string::npos || IsMessageBox(wnd))
                continue;
            for (size_t from = 0; from < text.size();) {
                size_t end = text.find('\n', from);
                std::string line = text.substr(from, end == std::string::npos ? end : end - from);
                EXPECT_LE(TextSize(c, line, DT_SINGLELINE | DT_EXPANDTABS).cx, client.right)
                    << "wraps: " << line;
                if (end == std::string::npos)
                    break;
                from = end + 1;
            }
        } else if (!_stricmp(cls, "ListBox")) {
            int height = (int)SendMessageA(c, LB_GETITEMHEIGHT, 0, 0);
            std::vector<std::string> items = ListItems(c);
            for (const std::string& item : items) {
                SIZE need = TextSize(c, item, DT_SINGLELINE | DT_NOPREFIX);
                EXPECT_LE(need.cx, client.right) << item;
                EXPECT_LE(need.cy, height) << item;
            }
        } else {
            ADD_FAILURE() << "a control this test does not know";
        }
    }
}

// Wine places a message box's buttons only after the box is activated, when
// the catcher sees it: the check waits for a message posted then, which the
// box's own loop delivers before the OK the catcher posts after it.
const UINT kCheckBox = WM_APP + 17;

LRESULT CALLBACK CheckerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kCheckBox)
        return DefWindowProcA(wnd, msg, wParam, lParam);
    ExpectEverythingFits((HWND)lParam);
    ++*(int*)wParam;
    return 0;
}

class AtThisDpi : public ::testing::Test {
protected:
    void SetUp() override
    {
        dpi_ = ScreenDpi();
        const char* want = getenv("STEDLITE_EXPECT_DPI");
        ASSERT_EQ(dpi_, want != NULL ? atoi(want) : 96) << "the prefix's DPI setting did not take";
        layout_ = LayoutFor(dpi_);
        ASSERT_NE(layout_, (const Layout*)NULL) << dpi_;
        // A Windows that stretches programs reports 96 to those that are not
        // DPI-aware; the manifest makes this one aware.
        typedef BOOL(WINAPI * IsAwareFn)(void);
        IsAwareFn isAware = (IsAwareFn)GetProcAddress(GetModuleHandleA("user32.dll"),
                                                      "IsProcessDPIAware");
        if (isAware != NULL) {
            EXPECT_TRUE(isAware());
        }
        catcher_.onDialog = [](HWND) {};
        WNDCLASSA wc = {};
        wc.lpfnWndProc = CheckerProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "StedliteDpiChecker";
        RegisterClassA(&wc);
        checker_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                                   wc.hInstance, NULL);
        ASSERT_NE(checker_, (HWND)NULL);
        catcher_.onBox = [this](HWND box, const CaughtBox&) {
            PostMessageA(checker_, kCheckBox, (WPARAM)&boxesChecked_, (LPARAM)box);
        };
    }
    void TearDown() override
    {
        if (main_ != NULL && IsWindow(main_))
            DestroyWindow(main_);
        if (checker_ != NULL)
            DestroyWindow(checker_);
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        }
    }

    // A main window with both simulators installed under tmp_, each with
    // the nine standard textures, so every button is enabled.
    void StartMain()
    {
        for (const char* name : { "FS98", "FS95" }) {
            std::string texture = tmp_ / name + "\\Texture";
            MakeDir(tmp_ / name);
            MakeDir(texture);
            for (const char* file : kDefaultTextures)
                ASSERT_TRUE(WriteFileBytes(texture + "\\" + file, MakeTexture(65536, 3)));
        }
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", tmp_ / "FS98");
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs95Key, "InstallDir", tmp_ / "FS95");
        HINSTANCE inst = GetModuleHandleA(NULL);
        ASSERT_TRUE(RegisterMainClass(inst));
        main_ = CreateMainWindow(inst);
        ASSERT_NE(main_, (HWND)NULL);
    }

    int dpi_ = 0;
    const Layout* layout_ = NULL;
    RegistrySandbox sandbox_;
    TempDir tmp_;
    BoxCatcher catcher_;
    int boxesChecked_ = 0;
    HWND checker_ = NULL;
    HWND main_ = NULL;
};

TEST_F(AtThisDpi, MainWindowIsTheDesignScaled)
{
    StartMain();
    RECT r;
    GetWindowRect(main_, &r);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(r.right - r.left, layout_->window);
    EXPECT_EQ(r.bottom - r.top, layout_->window);
    EXPECT_EQ(r.left, (sw - layout_->window) / 2);
    EXPECT_EQ(r.top, (sh - layout_->window) / 2);
    RECT client;
    GetClientRect(main_, &client);
    const int ids[5] = { IDC_REMOVE_FS98, IDC_REMOVE_FS95, IDC_RESTORE_FS98, IDC_RESTORE_FS95,
                         IDC_EXIT };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(ids[i]);
        const int* want = layout_->button[i];
        RECT b;
        GetWindowRect(GetDlgItem(main_, ids[i]), &b);
        MapWindowPoints(NULL, main_, (POINT*)&b, 2);
        EXPECT_EQ(b.left, (client.right - want[1]) / 2);
        EXPECT_EQ(b.top, want[0]);
        EXPECT_EQ(b.right - b.left, want[1]);
        EXPECT_EQ(b.bottom - b.top, want[2]);
    }
    ExpectEverythingFits(main_);

    // The menu bar on one line, within the window.
    HMENU menu = GetMenu(main_);
    RECT first;
    ASSERT_TRUE(GetMenuItemRect(main_, menu, 0, &first));
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        RECT item;
        ASSERT_TRUE(GetMenuItemRect(main_, menu, i, &item));
        EXPECT_EQ(item.top, first.top) << "menu bar wraps at item " << i;
        EXPECT_LE(item.right, r.right) << i;
    }

    // The caption's icon is the system's small size, not the large one.
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(NULL), "Flicker", &wc));
    ICONINFO ii = {};
    ASSERT_TRUE(GetIconInfo(wc.hIconSm, &ii));
    BITMAP bm = {};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(bm.bmHeight, GetSystemMetrics(SM_CYSMICON));
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
}

// Every dialog as a user reaches it, and the message boxes on the way: the
// backup path, a run's end, a restore's end, and the whole list of names a
// job left.
TEST_F(AtThisDpi, EveryDialogAndMessageShowsItsTextsWhole)
{
    StartMain();
    const char* const conv = kConvCaption;
    const char* const add = kAddCaption;
    const char about[] = "About Stedlite";
    const char conditions[] = "CONDITIONS OF USE AND REDISTRIBUTION TERMS";
    HWND dlg = NULL, inner = NULL;

    Script s;
    s.Then(WaitDialog(conv, &dlg));
    s.Then(Do([&] { ExpectEverythingFits(dlg); }));
    s.Then(Click(&dlg, IDC_SHOW_BACKUP_PATH));
    s.Then(WaitBoxes(catcher_, 1));
    s.Then(WaitIdle(&dlg));
    s.Then(Click(&dlg, IDC_ADD_TEXTURES));
    s.Then(WaitDialog(add, &inner));
    s.Then(Do([&] {
        EXPECT_EQ(ListItems(GetDlgItem(inner, IDC_ADD_LIST)).size(), 9u);
        ExpectEverythingFits(inner);
    }));
    s.Then(Click(&inner, IDCANCEL));
    s.Then(WaitGone(&inner));
    s.Then(Click(&dlg, IDC_CONVERT_RUN));
    s.Then(WaitBoxes(catcher_, 2));
    s.Then(WaitIdle(&dlg));
    s.Then(Do([&] {
        // After the run: the tick beside its button, whole, between the
        // list and the button.
        HWND tick = GetDlgItem(dlg, IDC_TICK);
        EXPECT_TRUE(IsWindowVisible(tick));
        ExpectEverythingFits(dlg);
        RECT t, list, run;
        GetWindowRect(tick, &t);
        GetWindowRect(GetDlgItem(dlg, IDC_CONVERT_LIST), &list);
        GetWindowRect(GetDlgItem(dlg, IDC_CONVERT_RUN), &run);
        EXPECT_GE(t.left, list.right);
        EXPECT_LE(t.right, run.left);
        EXPECT_LT(t.top, run.bottom);
        EXPECT_GT(t.bottom, run.top);
    }));
    s.Then(Click(&dlg, IDCANCEL));
    s.Then(WaitGone(&dlg));
    ASSERT_TRUE(s.Run(main_, IDC_REMOVE_FS98));

    Script paths;
    paths.Then(WaitDialog("Flight Simulator Paths", &dlg));
    paths.Then(Do([&] { ExpectEverythingFits(dlg); }));
    paths.Then(Click(&dlg, IDOK));
    paths.Then(WaitGone(&dlg));
    ASSERT_TRUE(paths.Run(main_, IDM_PATHS));

    Script info;
    info.Then(WaitDialog(about, &dlg));
    info.Then(Do([&] { ExpectEverythingFits(dlg); }));
    info.Then(Click(&dlg, IDC_ABOUT_CONDITIONS));
    info.Then(WaitDialog(conditions, &inner));
    info.Then(Do([&] { ExpectEverythingFits(inner); }));
    info.Then(Click(&inner, IDOK));
    info.Then(WaitGone(&inner));
    info.Then(Click(&dlg, IDOK));
    info.Then(WaitGone(&dlg));
    ASSERT_TRUE(info.Run(main_, IDM_ABOUT));

    Script restore;
    restore.Then(WaitBoxes(catcher_, 3));
    ASSERT_TRUE(restore.Run(main_, IDC_RESTORE_FS98));

    ASSERT_EQ(catcher_.boxes.size(), 3u) << ShowBoxes(catcher_.boxes);
    EXPECT_EQ(boxesChecked_, 3);

    // A job that left more names than its final box holds, each of the
    // longest a name field takes: the box asks, and Yes opens the whole list.
    int listsChecked = 0;
    catcher_.onBox = [this](HWND box, const CaughtBox& got) {
        PostMessageA(checker_, kCheckBox, (WPARAM)&boxesChecked_, (LPARAM)box);
        if (got.text.size() > 5 && got.text.compare(got.text.size() - 5, 5, "list?") == 0)
            PostMessageA(box, WM_COMMAND, IDYES, 0);
    };
    catcher_.onDialog = [&](HWND dlg) {
        PostMessageA(checker_, kCheckBox, (WPARAM)&listsChecked, (LPARAM)dlg);
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    };
    BoxReport report;
    Reporter rep = BoxReporter(&report, main_, IDS_RESTORE_NOT_COPIED);
    for (int i = 0; i < 25; ++i) {
        char name[NAME_CAP];
        snprintf(name, sizeof name, "HIRISE_AUTUMN_NIGHT_LIGHTS%02d.R8", i);
        ASSERT_EQ(strlen(name), (size_t)NAME_CAP - 1);
        ReportName(&rep, IDS_RESTORE_CHANGED, name, OUTCOME_FILE);
    }
    ReportCounts(&rep, IDS_RESTORE_KEPT_CHANGED, 25, 25, OUTCOME_END);
    EndBoxReport(&report);
    ASSERT_EQ(catcher_.boxes.size(), 7u) << ShowBoxes(catcher_.boxes);
    EXPECT_EQ(boxesChecked_, 7);
    EXPECT_EQ(listsChecked, 1);
}

}  // namespace
