// The real program over 3,000 textures: runs and restores stopped at about
// half-way from outside, as a user would stop them, while their progress is
// read from their titles. Each stop leaves every texture whole, either done
// or not touched, says how many were done, and the next job does the rest.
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
using e2e::Stedlite;

namespace {

const char kDialogTitle[] = "Remove Flicker from FS98 Texture Files";
const char kMainTitle[] = "Remove Flickering Night Lights Program - FREEWARE";

// The conversion dialog's controls (list, run, add, remove, backup path)
// and the main window's five buttons.
const int kDialogControls[] = { 222, 220, 226, 227, 225 };
const int kMainButtons[] = { 201, 202, 203, 204, 205 };

// "<title> - N of M": N, or -1 when the title shows no count of `total`.
int CountIn(const std::string& text, const std::string& title, int total)
{
    std::string lead = title + " - ";
    int n = -1, m = -1;
    char tail = 0;
    if (text.compare(0, lead.size(), lead) != 0 ||
        sscanf(text.c_str() + lead.size(), "%d of %d%c", &n, &m, &tail) != 2 || m != total)
        return -1;
    return n;
}

// What a working job showed, read from outside until its count passed
// `half`; then it is asked to stop by `stop`.
struct Watched {
    std::set<std::string> titles;  // distinct titles with a count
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
    while (GetTickCount() - start < 60000 && WaitForSingleObject(app.process(), 2) == WAIT_TIMEOUT) {
        int n = CountIn(WindowText(wnd), title, total);
        if (n < 0)
            continue;
        if (w.titles.insert(WindowText(wnd)).second)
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
    { "Esc", [](HWND dlg) { PostEsc(GetDlgItem(dlg, 222)); } },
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

// The job ends a moment after its last box is dismissed: its title is put
// back last of all.
bool WaitTitle(HWND wnd, const std::string& title)
{
    DWORD start = GetTickCount();
    while (WindowText(wnd) != title && GetTickCount() - start < 10000)
        Sleep(5);
    return WindowText(wnd) == title;
}

// Reads the three counts of a stop's box.
// A count as the boxes write it, with a comma before every three digits.
std::string WithSeparators(int n)
{
    std::string digits = std::to_string(n);
    for (int at = (int)digits.size() - 3; at > 0; at -= 3)
        digits.insert((size_t)at, ",");
    return digits;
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

// The box a job stopped at about half-way of `total` shows: caption, icon
// and counts; *done is what it says was done, left -1 when the box is not
// that.
void ExpectStoppedBox(Stedlite& app, const char* format, int total, int* done)
{
    CaughtBox box;
    ASSERT_TRUE(app.DismissMessageBox(&box, 60000));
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
    std::vector<std::string> order = RemoteListItems(GetDlgItem(dlg, 222));
    ASSERT_EQ(order.size(), (size_t)total);
    std::vector<HWND> dialogControls = Controls(dlg, kDialogControls, ARRAYSIZE(kDialogControls));
    std::vector<bool> enabledBefore = Enabled(dialogControls);

    // Runs stopped half-way: the first `done` of the list (and any an
    // earlier stopped run converted) are converted with their backups, the
    // others untouched and not backed up.
    int convertedSoFar = 0;
    for (const StopRow& row : kRunStops) {
        SCOPED_TRACE(std::string("run stopped by ") + row.how);
        Press(dlg, 220);
        Watched w = WatchAndStop(app, dlg, kDialogTitle, total, dialogControls,
                                 GetDlgItem(dlg, IDCANCEL), row.stop);
        ASSERT_TRUE(w.reached) << "the title never showed half of the run done";
        EXPECT_GE(w.titles.size(), 2u) << "the count in the title did not change";
        EXPECT_TRUE(w.greyed) << "a control other than Close was enabled while the run worked";
        int done = -1;
        ExpectStoppedBox(app, kRunStopped, total, &done);
        if (done < 0)
            return;
        if (done > convertedSoFar)
            convertedSoFar = done;
        ASSERT_TRUE(IsWindow(dlg)) << "the dialog was closed";
        EXPECT_TRUE(WaitTitle(dlg, kDialogTitle)) << WindowText(dlg);
        EXPECT_EQ(Enabled(dialogControls), enabledBefore);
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
        Press(dlg, 220);
        CaughtBox box;
        ASSERT_TRUE(app.DismissMessageBox(&box, 60000));
        EXPECT_EQ(box.caption, "Task Completed");
        EXPECT_EQ(box.text, "Night light flicker removed.");
        int unconverted = 0;
        for (int i = 0; i < total; ++i) {
            std::string now;
            unconverted += !ReadFileBytes(textures + "\\" + set.names[i], &now) || now != set.converted[i];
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
        PostMessageA(main, WM_COMMAND, 203, 0);
        Watched w = WatchAndStop(app, main, kMainTitle, total, mainButtons, NULL, row.stop);
        ASSERT_TRUE(w.reached) << "the title never showed half of the restore done";
        // A later restore finds its first half already back and passes over
        // it at once: the first shows the count moving.
        if (restoredSoFar == 0) {
            EXPECT_GE(w.titles.size(), 2u) << "the count in the title did not change";
        }
        EXPECT_TRUE(w.greyed) << "a button was enabled while the restore worked";
        int done = -1;
        ExpectStoppedBox(app, kRestoreStopped, total, &done);
        if (done < 0)
            return;
        if (done > restoredSoFar)
            restoredSoFar = done;
        ASSERT_TRUE(IsWindow(main)) << "the main window was closed";
        EXPECT_TRUE(WaitTitle(main, kMainTitle)) << WindowText(main);
        EXPECT_EQ(Enabled(mainButtons), mainBefore);
        int originals = 0, converted = 0, backups = 0;
        for (int i = 0; i < total; ++i) {
            std::string now, kept;
            ReadFileBytes(textures + "\\" + set.names[i], &now);
            originals += now == set.originals[i];
            converted += now == set.converted[i];
            backups += ReadFileBytes(backup + "\\" + set.names[i], &kept) && kept == set.originals[i];
        }
        EXPECT_EQ(originals, restoredSoFar);
        EXPECT_EQ(converted, total - restoredSoFar);
        EXPECT_EQ(backups, total);
    }

    // The next restore copies back the rest.
    PostMessageA(main, WM_COMMAND, 203, 0);
    CaughtBox box;
    ASSERT_TRUE(app.DismissMessageBox(&box, 60000));
    EXPECT_EQ(box.caption, "Restore Flicker files");
    EXPECT_EQ(box.text.compare(0, 27, "Restore operation completed"), 0) << box.text;
    int differ = 0;
    for (int i = 0; i < total; ++i) {
        std::string now;
        differ += !ReadFileBytes(textures + "\\" + set.names[i], &now) || now != set.originals[i];
    }
    EXPECT_EQ(differ, 0) << "textures not back to their originals";
    PostMessageA(main, WM_COMMAND, 205, 0);
    EXPECT_EQ(app.WaitExit(), 0);
}

}  // namespace
