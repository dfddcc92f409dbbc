// The fixture the dialog tests share: a main window over scratch registry
// roots and simulator folders, and what they read of the dialogs.
#ifndef STEDLITE_DIALOG_FIXTURE_H
#define STEDLITE_DIALOG_FIXTURE_H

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

namespace dlgfixture {

const std::vector<std::string> kDefaults = DefaultTextures();

inline std::string Upper(std::string s)
{
    for (char& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

inline std::vector<std::string> Items(HWND dlg, int listId)
{
    return ListItems(GetDlgItem(dlg, listId));
}

inline bool Enabled(HWND dlg, int id)
{
    return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE;
}

inline bool Visible(HWND dlg, int id)
{
    return IsWindowVisible(GetDlgItem(dlg, id)) != FALSE;
}

// Every text static of the dialog shows its whole text: wrapped in its
// width, it is no taller than the control. With oneLinePerLine each line
// must also fit without wrapping.
inline void ExpectStaticsFit(HWND dlg, bool oneLinePerLine = false)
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
    void SetUp() override
    {
        catcher_.onDialog = [](HWND) {};
    }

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

}  // namespace dlgfixture

#endif
