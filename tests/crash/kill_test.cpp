// Kills the real program at many moments of a conversion run over a few
// hundred textures. After every kill each original must still exist, in the
// texture folder or in the backup folder; a complete run and a restore must
// then bring every texture back byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "driver.h"
#include "support.h"

using namespace testsupport;
using e2e::Press;
using e2e::Stedlite;

namespace {

const int kExtra = 300;

struct Fixture {
    std::string install, textures, backup;
    std::vector<std::string> names;
    std::vector<std::string> originals;
};

void Build(const TempDir& tmp, Fixture* f)
{
    f->install = tmp / "FS98";
    f->textures = f->install + "\\Texture";
    f->backup = f->textures + "\\FlikBack";
    MakeDir(f->install);
    MakeDir(f->textures);
    for (const char* n : kDefaultTextures)
        f->names.push_back(n);
    for (int i = 0; i < kExtra; ++i) {
        char n[32];
        snprintf(n, sizeof n, "T%03d.R8", i);
        f->names.push_back(n);
    }
    for (size_t i = 0; i < f->names.size(); ++i) {
        f->originals.push_back(MakeTexture(65536, (unsigned)i * 7 + 3));
        ASSERT_TRUE(WriteFileBytes(f->textures + "\\" + f->names[i], f->originals[i]));
    }
}

size_t CountFiles(const std::string& folder)
{
    return ListFiles(folder).size();
}

// Opens the FS98 dialog, adds every texture of the folder and presses the
// convert button. Returns the dialog, or NULL when fewer than `minCount`
// names were listed.
HWND StartRun(Stedlite& app, size_t minCount)
{
    HWND main = app.WaitMainWindow();
    if (main == NULL)
        return NULL;
    PostMessageA(main, WM_COMMAND, 201, 0);
    HWND dlg = app.WaitWindow("Remove Flicker from FS98 Texture Files");
    if (dlg == NULL)
        return NULL;
    // Start from an empty list: select everything and remove it.
    HWND list = GetDlgItem(dlg, 222);
    Press(dlg, 226);
    HWND add = app.WaitWindow("Add Textures to remove flicker from");
    if (add == NULL)
        return NULL;
    HWND addList = GetDlgItem(add, 444);
    int n = 0;
    DWORD waited = GetTickCount();
    while ((n = (int)SendMessageA(addList, LB_GETCOUNT, 0, 0)) <= 0 &&
           GetTickCount() - waited < 5000)
        Sleep(10);
    SendMessageA(addList, LB_SELITEMRANGEEX, 0, n - 1);
    int selected = (int)SendMessageA(addList, LB_GETSELCOUNT, 0, 0);
    if (n <= 0 || selected != n) {
        fprintf(stderr, "the add-textures list shows %d names, %d selected\n", n, selected);
        return NULL;
    }
    Press(add, IDOK);
    DWORD start = GetTickCount();
    while (IsWindow(add) && GetTickCount() - start < 10000)
        Sleep(5);
    // The nine defaults are now listed twice; a name listed twice is simply
    // done twice, which the run must survive as well.
    int listed = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (listed < 0 || (size_t)listed < minCount) {
        fprintf(stderr, "only %d names listed\n", listed);
        return NULL;
    }
    Press(dlg, 220);
    return dlg;
}

// The invariant: each original's bytes are in the texture folder or in the
// backup folder under its own name.
int CountLost(const Fixture& f, std::string* first)
{
    int lost = 0;
    for (size_t i = 0; i < f.names.size(); ++i) {
        std::string a, b;
        bool inTextures = ReadFileBytes(f.textures + "\\" + f.names[i], &a) && a == f.originals[i];
        bool inBackup = ReadFileBytes(f.backup + "\\" + f.names[i], &b) && b == f.originals[i];
        if (!inTextures && !inBackup) {
            if (lost == 0 && first)
                *first = f.names[i];
            ++lost;
        }
    }
    return lost;
}

// Lets a started run go to its end, dismissing what it reports; returns the
// captions seen.
std::vector<std::string> FinishRun(Stedlite& app)
{
    std::vector<std::string> seen;
    for (;;) {
        CaughtBox box;
        if (!app.DismissMessageBox(&box, 60000)) {
            // Say what was on the screen instead.
            fprintf(stderr, "no message box came; program %s\n",
                    WaitForSingleObject(app.process(), 0) == WAIT_OBJECT_0 ? "ended" : "running");
            EnumWindows(
                [](HWND h, LPARAM lp) WINAPI -> BOOL {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(h, &pid);
                    if (pid == (DWORD)lp)
                        fprintf(stderr, "  window '%s' visible=%d\n", WindowText(h).c_str(),
                                IsWindowVisible(h));
                    return TRUE;
                },
                (LPARAM)app.pid());
            break;
        }
        seen.push_back(box.caption + ": " + box.text);
        if (box.caption == "Task Completed")
            break;
    }
    return seen;
}

TEST(KilledRun, NoOriginalIsEverLost)
{
    RegistrySandbox::DeleteTree(HKEY_USERS, kSettingsKey);
    const size_t total = 9 + kExtra;
    const size_t listed = total + 9;

    // Kill points: by how many backups exist when the kill comes, spread over
    // the whole run, plus a few with a short extra delay to land between the
    // steps of one file.
    std::vector<std::pair<size_t, DWORD>> points;
    for (size_t k = 0; k <= total; k += total / 16)
        points.push_back({ k, 0 });
    points.push_back({ total / 3, 1 });
    points.push_back({ total / 2, 2 });
    points.push_back({ total - 5, 1 });

    int tried = 0, broken = 0;
    for (auto& point : points) {
        SCOPED_TRACE("kill after " + std::to_string(point.first) + " backups, +" +
                     std::to_string(point.second) + " ms");
        TempDir tmp;
        Fixture f;
        Build(tmp, &f);
        RegistrySandbox::DeleteTree(HKEY_USERS, kSettingsKey);
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", f.install);
        MakeDir(tmp / "app");

        {
            Stedlite app;
            ASSERT_TRUE(app.Start(tmp / "app"));
            ASSERT_NE(StartRun(app, listed), (HWND)NULL);
            DWORD start = GetTickCount();
            while (CountFiles(f.backup) < point.first && GetTickCount() - start < 60000 &&
                   WaitForSingleObject(app.process(), 0) == WAIT_TIMEOUT)
                ;
            if (point.second)
                Sleep(point.second);
            app.Kill();
        }
        ++tried;
        size_t backedUp = CountFiles(f.backup);
        std::string first;
        int lost = CountLost(f, &first);
        if (lost)
            ++broken;
        EXPECT_EQ(lost, 0) << "first lost: " << first;
        printf("kill point %d: %zu of %zu backed up when killed, %d originals lost\n", tried,
               backedUp, total, lost);

        // A complete run, then a restore, brings every original back.
        {
            Stedlite app;
            ASSERT_TRUE(app.Start(tmp / "app"));
            // A texture that was moved when the kill came is not listed.
            HWND dlg = StartRun(app, listed - 2);
            ASSERT_NE(dlg, (HWND)NULL);
            std::vector<std::string> seen = FinishRun(app);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back().rfind("Task Completed", 0), 0u) << seen.back();
            Press(dlg, 2);
            HWND main = app.WaitMainWindow();
            PostMessageA(main, WM_COMMAND, 203, 0);
            CaughtBox box;
            ASSERT_TRUE(app.DismissMessageBox(&box));
            EXPECT_EQ(box.caption, "Restore Flicker files");
            EXPECT_EQ(box.text, "Restore operation completed.");
            PostMessageA(main, WM_COMMAND, 205, 0);
            EXPECT_EQ(app.WaitExit(), 0);
        }
        int differ = 0;
        for (size_t i = 0; i < f.names.size(); ++i) {
            std::string now;
            if (!ReadFileBytes(f.textures + "\\" + f.names[i], &now) || now != f.originals[i])
                ++differ;
        }
        EXPECT_EQ(differ, 0) << "textures not back to their originals after run and restore";
    }
    printf("kill points tried: %d, points that lost an original: %d\n", tried, broken);
    RegistrySandbox::DeleteTree(HKEY_USERS, kSettingsKey);
    RegistrySandbox::DeleteTree(HKEY_LOCAL_MACHINE, kFs98Key);
}

}  // namespace
