// The real program over 3,000 textures: runs and restores stopped at about
// half-way from outside, as a user would stop them, while their progress is
// read from their titles ("1,505 of 3,000 - <title>", the title plain again
// before any final box shows). Each stop leaves every texture whole, either
// done or not touched, says how many were done, and the next job does the
// rest.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <set>
#include <string>
#include <vector>

#include "driver.h"
#include "support.h"

using namespace testsupport;
using e2e::ListAll;
using e2e::Press;
using e2e::PressExit;
using e2e::StartRestore;
using e2e::StartRun;
using e2e::Stedlite;

namespace {

// The conversion dialog's controls (list, run, add, remove, backup path)
// and the main window's five buttons.
const int kDialogControls[] = { kConvertList, kConvertRunButton, kAddTexturesButton,
                                kRemoveTexturesButton, kBackupPathButton };
const int kMainButtons[] = { kRemoveFs98Button, kRemoveFs95Button, kRestoreFs98Button,
                             kRestoreFs95Button, kExitButton };

// A count as the boxes write it, with a comma before every three digits.
std::string WithSeparators(int n)
{
    std::string digits = std::to_string(n);
    for (int at = (int)digits.size() - 3; at > 0; at -= 3)
        digits.insert((size_t)at, ",");
    return digits;
}

// "N of M - <title>", the counts with their separators: N, or -1 when the
// title shows no count of `total` in that form.
int CountIn(const std::string& text, const std::string& title, int total)
{
    int n = -1, m = -1;
    std::string plain;
    for (char c : text)
        if (c != ',')
            plain += c;
    if (sscanf(plain.c_str(), "%d of %d - ", &n, &m) != 2 || m != total || n < 0 ||
        text != WithSeparators(n) + " of " + WithSeparators(m) + " - " + title)
        return -1;
    return n;
}

// Dark pixels, as the menu's text is drawn when enabled, in the strip of
// the screen where `wnd`'s menu bar stands; -1 when it cannot be read. A
// menu greyed out and drawn so has none.
int MenuTextPixels(HWND wnd)
{
    RECT client;
    POINT at = { 0, 0 };
    if (!GetClientRect(wnd, &client) || !ClientToScreen(wnd, &at))
        return -1;
    int w = client.right, h = GetSystemMetrics(SM_CYMENU) - 2;
    if (w <= 0 || h <= 0)
        return -1;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BOOL copied = BitBlt(mem, 0, 0, w, h, screen, at.x, at.y - h - 1, SRCCOPY);
    GdiFlush();
    int dark = 0;
    for (int i = 0; copied && i < w * h; ++i) {
        DWORD p = ((const DWORD*)bits)[i];
        dark += (p & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 && ((p >> 16) & 0xFF) < 64;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return copied ? dark : -1;
}

// The menu bar of `wnd` drawn enabled, within a few seconds.
bool WaitMenuDrawn(HWND wnd)
{
    DWORD start = GetTickCount();
    while (MenuTextPixels(wnd) <= 0 && GetTickCount() - start < 5000)
        Sleep(20);
    return MenuTextPixels(wnd) > 0;
}

// What a working job showed, read from outside until its count passed
// `half`; then it is asked to stop by `stop`.
struct Watched {
    std::set<std::string> titles;  // distinct titles with a count
    std::string odd;               // a title neither plain nor counted, if any
    int menuText = -1;             // MenuTextPixels when the count first showed
    bool greyed = true;            // every control but the stop one greyed out each time looked
    bool reached = false;
};

Watched WatchAndStop(Stedlite& app, HWND wnd, const std::string& title, int total,
                     const std::vector<HWND>& greyed, HWND stopButton, void (*stop)(HWND))
{
    Watched w;
    // Waited for as long as the count goes on (a busy machine slows the job
    // many times over), until it stands still for a minute.
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000 &&
           WaitForSingleObject(app.process(), 2) == WAIT_TIMEOUT) {
        std::string now = WindowText(wnd);
        int n = CountIn(now, title, total);
        if (n < 0) {
            if (now != title && w.odd.empty())
                w.odd = now;
            continue;
        }
        if (w.titles.empty())
            w.menuText = MenuTextPixels(wnd);
        if (w.titles.insert(now).second)
            start = GetTickCount();
        for (HWND c : greyed)
            w.greyed = w.greyed && !IsWindowEnabled(c);
        if (stopButton != NULL)
            w.greyed = w.greyed && IsWindowEnabled(stopButton);
        if (n >= total / 2) {
            w.reached = true;
            stop(wnd);
            break;
        }
    }
    return w;
}

void PostEsc(HWND to)
{
    PostMessageA(to, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(to, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

struct StopRow {
    const char* how;
    void (*stop)(HWND);
};

const StopRow kRunStops[] = {
    { "Esc", [](HWND dlg) { PostEsc(GetDlgItem(dlg, kConvertList)); } },
    { "Close", [](HWND dlg) { Press(dlg, IDCANCEL); } },
    { "the close box", [](HWND dlg) { PostMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); } },
};

const StopRow kRestoreStops[] = {
    { "Esc", [](HWND main) { PostEsc(main); } },
    { "the close box", [](HWND main) { PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0); } },
};

std::vector<HWND> Controls(HWND wnd, const int* ids, size_t n)
{
    std::vector<HWND> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(GetDlgItem(wnd, ids[i]));
    return out;
}

std::vector<bool> Enabled(const std::vector<HWND>& controls)
{
    std::vector<bool> out;
    for (HWND c : controls)
        out.push_back(IsWindowEnabled(c) != FALSE);
    return out;
}

// The job ends a moment after its last box is dismissed: the controls it
// greyed out are enabled again then (its title was put back before the box).
bool WaitEnabled(const std::vector<HWND>& controls, const std::vector<bool>& want)
{
    DWORD start = GetTickCount();
    while (Enabled(controls) != want && GetTickCount() - start < 10000)
        Sleep(5);
    return Enabled(controls) == want;
}

// The three counts of a stopped job's box, which must be written with their
// separators.
bool StoppedCounts(const std::string& text, const char* format, int* done, int* of, int* rest)
{
    std::string plain;
    for (char c : text)
        if (c != ',')
            plain += c;
    if (sscanf(plain.c_str(), format, done, of, rest) != 3)
        return false;
    std::string want = format;
    for (int n : { *done, *of, *rest }) {
        size_t at = want.find("%d");
        want.replace(at, 2, WithSeparators(n));
    }
    return text == want;
}

const char kRunStopped[] =
    "Stopped: night light flicker removed from %d of %d textures; the other %d were not started.";
const char kRestoreStopped[] =
    "Restore stopped: %d of %d files copied back; the other %d were not started.";

// The next message box of the job of `wnd`, read with the title it shows
// over (a count behind a job's last word would tell another story), then
// pressed.
bool BoxOver(Stedlite& app, HWND wnd, CaughtBox* box, std::string* under, DWORD timeoutMs)
{
    HWND hwnd = NULL;
    if (!app.WaitMessageBox(box, &hwnd, timeoutMs))
        return false;
    *under = WindowText(wnd);
    PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    DWORD start = GetTickCount();
    while (IsWindow(hwnd) && GetTickCount() - start < 10000)
        Sleep(5);
    return !IsWindow(hwnd);
}

// The box a job stopped at about half-way of `total` shows over `wnd`,
// titled `title` again: caption, icon and counts; *done is what it says was
// done, left -1 when the box is not that.
void ExpectStoppedBox(Stedlite& app, HWND wnd, const std::string& title, const char* format,
                      int total, int* done)
{
    CaughtBox box;
    std::string under;
    ASSERT_TRUE(BoxOver(app, wnd, &box, &under, 60000));
    EXPECT_EQ(under, title) << "the title behind the stopped box";
    EXPECT_EQ(box.caption, "Task Stopped");
    EXPECT_STREQ(IconName(box.icon), "warning");
    int did = -1, of = -1, rest = -1;
    ASSERT_TRUE(StoppedCounts(box.text, format, &did, &of, &rest)) << box.text;
    EXPECT_EQ(of, total);
    EXPECT_GE(did, total / 2);
    EXPECT_GT(rest, 0);
    EXPECT_EQ(did + rest, total);
    *done = did;
}

// A whole job of `total` files watched from outside to its final box: each
// title it showed is the plain one or "N of M - <title>", some with a
// count, and the final box shows over the plain title.
void WatchToTheFinalBox(Stedlite& app, HWND wnd, const std::string& title, int total,
                        CaughtBox* box)
{
    std::set<std::string> counted;
    std::string odd;
    HWND found = NULL;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000 && !app.WaitMessageBox(box, &found, 0)) {
        std::string now = WindowText(wnd);
        if (CountIn(now, title, total) >= 0)
            counted.insert(now);
        else if (now != title && odd.empty())
            odd = now;
    }
    ASSERT_NE(found, (HWND)NULL) << "no final box";
    EXPECT_EQ(WindowText(wnd), title) << "the title behind the final box";
    PostMessageA(found, WM_COMMAND, IDOK, 0);
    while (IsWindow(found) && GetTickCount() - start < 70000)
        Sleep(5);
    EXPECT_FALSE(counted.empty()) << "the title never showed the count";
    EXPECT_EQ(odd, "") << "a title neither plain nor with its count first";
}

TEST(StoppedJobs, RunsAndRestoresStopHalfWayLeaveEveryTextureWholeAndTheNextFinishes)
{
    RealRegistry registry;
    const TextureSet& set = DefaultsAndMore(3000 - 9);
    const int total = (int)set.names.size();
    ASSERT_EQ(total, 3000);
    TempDir tmp;
    const std::string install = tmp / "FS98";
    const std::string textures = install + "\\Texture";
    const std::string backup = textures + "\\FlikBack";
    MakeDir(install);
    MakeDir(textures);
    for (int i = 0; i < total; ++i)
        ASSERT_TRUE(WriteFileBytes(textures + "\\" + set.names[i], set.originals[i]));
    RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);
    MakeDir(tmp / "app");
    auto index = [&](const std::string& name) {
        for (int i = 0; i < total; ++i)
            if (_stricmp(set.names[i].c_str(), name.c_str()) == 0)
                return i;
        return -1;
    };

    Stedlite app;
    ASSERT_TRUE(app.Start(tmp / "app"));
    HWND dlg = ListAll(app, (size_t)total, {});
    ASSERT_NE(dlg, (HWND)NULL);
    std::vector<std::string> order = RemoteListItems(GetDlgItem(dlg, kConvertList));
    ASSERT_EQ(order.size(), (size_t)total);
    std::vector<HWND> dialogControls = Controls(dlg, kDialogControls, ARRAYSIZE(kDialogControls));
    std::vector<bool> enabledBefore = Enabled(dialogControls);

    // Runs stopped half-way: the first `done` of the list (and any an
    // earlier stopped run converted) are converted with their backups, the
    // others untouched and not backed up.
    int convertedSoFar = 0;
    for (const StopRow& row : kRunStops) {
        SCOPED_TRACE(std::string("run stopped by ") + row.how);
        StartRun(dlg);
        Watched w = WatchAndStop(app, dlg, kConvCaption, total, dialogControls,
                                 GetDlgItem(dlg, IDCANCEL), row.stop);
        ASSERT_TRUE(w.reached) << "the title never showed half of the run done";
        EXPECT_GE(w.titles.size(), 2u) << "the count in the title did not change";
        EXPECT_TRUE(w.greyed) << "a control other than Close was enabled while the run worked";
        EXPECT_EQ(w.odd, "") << "a title neither plain nor with its count first";
        int done = -1;
        ExpectStoppedBox(app, dlg, kConvCaption, kRunStopped, total, &done);
        if (done < 0)
            return;
        if (done > convertedSoFar)
            convertedSoFar = done;
        ASSERT_TRUE(IsWindow(dlg)) << "the dialog was closed";
        EXPECT_TRUE(WaitEnabled(dialogControls, enabledBefore));
        EXPECT_EQ(WindowText(dlg), kConvCaption);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDCANCEL)));
        int wrong = 0;
        std::string first;
        for (int k = 0; k < total; ++k) {
            int i = index(order[k]);
            ASSERT_GE(i, 0) << order[k];
            std::string now, kept;
            bool hasBackup = ReadFileBytes(backup + "\\" + set.names[i], &kept);
            bool right = ReadFileBytes(textures + "\\" + set.names[i], &now) &&
                         (k < convertedSoFar
                              ? now == set.converted[i] && hasBackup && kept == set.originals[i]
                              : now == set.originals[i] && !hasBackup);
            if (!right && wrong++ == 0)
                first = order[k];
        }
        EXPECT_EQ(wrong, 0) << "textures neither converted with a backup nor untouched, first "
                            << first << " (" << convertedSoFar << " should be converted)";
    }

    // The next run converts the rest.
    {
        StartRun(dlg);
        CaughtBox box;
        WatchToTheFinalBox(app, dlg, kConvCaption, total, &box);
        EXPECT_EQ(box.caption, kRunEndCaption);
        EXPECT_EQ(box.text, "Night light flicker removed.");
        int unconverted = 0;
        for (int i = 0; i < total; ++i) {
            std::string now;
            unconverted += !ReadFileBytes(textures + "\\" + set.names[i], &now) ||
                           now != set.converted[i];
        }
        EXPECT_EQ(unconverted, 0);
        Press(dlg, IDCANCEL);
    }

    // Restores stopped half-way: as many textures are their originals again
    // as the box says were copied back (the files are taken in the backup
    // folder's order, the same each time), the others still converted, and
    // every backup kept.
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    DWORD waited = GetTickCount();
    while (IsWindow(dlg) && GetTickCount() - waited < 10000)
        Sleep(5);
    ASSERT_FALSE(IsWindow(dlg));
    std::vector<HWND> mainButtons = Controls(main, kMainButtons, ARRAYSIZE(kMainButtons));
    std::vector<bool> mainBefore = Enabled(mainButtons);
    int restoredSoFar = 0;
    for (const StopRow& row : kRestoreStops) {
        SCOPED_TRACE(std::string("restore stopped by ") + row.how);
        // Everything painted first: nothing else then makes the job paint
        // its menu bar.
        ASSERT_TRUE(WaitMenuDrawn(main));
        Sleep(300);
        StartRestore(main);
        // Grey as soon as the restore has greyed out the buttons, before a
        // count in the title has the frame drawn again anyway.
        DWORD began = GetTickCount();
        while (IsWindowEnabled(mainButtons[0]) && GetTickCount() - began < 10000)
            Sleep(1);
        Sleep(200);
        EXPECT_EQ(MenuTextPixels(main), 0) << "the menu bar was drawn enabled as the restore began";
        Watched w = WatchAndStop(app, main, kMainTitle, total, mainButtons, NULL, row.stop);
        ASSERT_TRUE(w.reached) << "the title never showed half of the restore done";
        // A later restore finds its first half already back and passes over
        // it at once: the first shows the count moving.
        if (restoredSoFar == 0) {
            EXPECT_GE(w.titles.size(), 2u) << "the count in the title did not change";
        }
        EXPECT_TRUE(w.greyed) << "a button was enabled while the restore worked";
        EXPECT_EQ(w.odd, "") << "a title neither plain nor with its count first";
        int done = -1;
        ExpectStoppedBox(app, main, kMainTitle, kRestoreStopped, total, &done);
        if (done < 0)
            return;
        if (done > restoredSoFar)
            restoredSoFar = done;
        ASSERT_TRUE(IsWindow(main)) << "the main window was closed";
        EXPECT_TRUE(WaitEnabled(mainButtons, mainBefore));
        EXPECT_EQ(WindowText(main), kMainTitle);
        // The menu drawn grey while the restore worked, and as before after.
        EXPECT_EQ(w.menuText, 0) << "the menu bar was drawn enabled during the restore";
        EXPECT_TRUE(WaitMenuDrawn(main)) << "the menu bar was not drawn again after the restore";
        int originals = 0, converted = 0, backups = 0;
        for (int i = 0; i < total; ++i) {
            std::string now, kept;
            ReadFileBytes(textures + "\\" + set.names[i], &now);
            originals += now == set.originals[i];
            converted += now == set.converted[i];
            backups += ReadFileBytes(backup + "\\" + set.names[i], &kept) &&
                       kept == set.originals[i];
        }
        EXPECT_EQ(originals, restoredSoFar);
        EXPECT_EQ(converted, total - restoredSoFar);
        EXPECT_EQ(backups, total);
    }

    // The next restore copies back the rest.
    StartRestore(main);
    CaughtBox box;
    WatchToTheFinalBox(app, main, kMainTitle, total, &box);
    EXPECT_EQ(box.caption, kRestoreCaption);
    EXPECT_EQ(box.text.compare(0, 27, "Restore operation completed"), 0) << box.text;
    int differ = 0;
    for (int i = 0; i < total; ++i) {
        std::string now;
        differ += !ReadFileBytes(textures + "\\" + set.names[i], &now) || now != set.originals[i];
    }
    EXPECT_EQ(differ, 0) << "textures not back to their originals";
    PressExit(main);
    EXPECT_EQ(app.WaitExit(), 0);
}

}  // namespace
