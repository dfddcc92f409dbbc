// A DLL planted beside Stedlite.exe (a Downloads folder anyone can write to)
// under the name of one the program or the common dialogs load must never
// run inside the elevated process. The loader is told to prefer a DLL found
// beside the exe over its own, as Windows' search order would.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "driver.h"
#include "support.h"

using namespace testsupport;
using e2e::Stedlite;

namespace {

// Names the program's own code loads (comdlg32, for the file dialog) and the
// window system loads for it (uxtheme, with its first window). Not names
// Wine's own system DLLs import: under Wine those are loaded before the
// program runs a line, which Windows does not do.
const char* const kPlanted[] = { "uxtheme.dll", "comdlg32.dll" };

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

long long FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

// The paths of the modules the +loaddll trace shows loaded, from `from` on.
std::vector<std::string> LoadedModules(const std::string& log, long long from)
{
    std::string text;
    std::vector<std::string> loaded;
    if (!ReadFileBytes(log, &text) || from < 0 || (size_t)from > text.size())
        return loaded;
    // 0110:trace:loaddll:build_module Loaded L"C:\\x\\uxtheme.dll" at 011E0000: native
    const std::string key = ":loaddll:build_module Loaded L\"";
    for (size_t at = text.find(key, (size_t)from); at != std::string::npos;
         at = text.find(key, at + 1)) {
        size_t start = at + key.size();
        size_t end = text.find('"', start);
        if (end == std::string::npos)
            break;
        std::string path;
        for (size_t i = start; i < end; ++i) {
            if (text[i] == '\\' && i + 1 < end && text[i + 1] == '\\')
                ++i;
            path += text[i];
        }
        loaded.push_back(path);
    }
    return loaded;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Sets an environment variable for the processes this one starts, and puts
// the old value back at the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        char old[4096];
        DWORD n = GetEnvironmentVariableA(name, old, sizeof old);
        had_ = n > 0 && n < sizeof old;
        if (had_)
            old_ = old;
        SetEnvironmentVariableA(name, value);
    }
    ~ScopedEnv() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : NULL); }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(PlantedDll, NeitherBesideTheExeNorThroughTheFileDialogIsLoaded)
{
    const std::string dll = WindowsPathFromEnv("STEDLITE_PLANTED_DLL");
    const std::string log = WindowsPathFromEnv("STEDLITE_LOADDLL_LOG");
    ASSERT_FALSE(testsupport::StedliteExe().empty()) << "STEDLITE_EXE is not set";
    ASSERT_FALSE(dll.empty()) << "STEDLITE_PLANTED_DLL is not set";
    ASSERT_FALSE(log.empty()) << "STEDLITE_LOADDLL_LOG is not set";

    // FS95's key without its folder: FS95 is not detected and its locate
    // command is enabled, as for a user who has to point at it.
    RealRegistry keys;
    RegistrySandbox::CreateKey(HKEY_LOCAL_MACHINE, kFs95Key);

    TempDir tmp;
    const std::string folder = tmp / "Downloads";
    MakeDir(folder);
    for (const char* name : kPlanted)
        ASSERT_TRUE(CopyFileA(dll.c_str(), (folder + "\\" + name).c_str(), FALSE)) << name;

    const long long logStart = FileSize(log);
    ASSERT_GE(logStart, 0) << "no trace file " << log;
    // The two names are native-first (planted_run.sh). The loader's trace is
    // for the program alone; it goes to this process's standard error, which
    // planted_run.sh sends to the log.
    Stedlite app;
    {
        ScopedEnv trace("WINEDEBUG", "+loaddll");
        ASSERT_TRUE(app.Start(folder));
    }
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);

    // View > Manually Locate FS 95 Directory, then Cancel. A planted DLL
    // can make the program fail here: the files are checked all the same.
    PostMessageA(main, WM_COMMAND, kLocateFs95Menu, 0);
    HWND dlg = app.WaitWindow("Find FS95 Directory");
    EXPECT_NE(dlg, (HWND)NULL) << "the locate dialog did not open";
    if (dlg != NULL) {
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, kRemoveFs95Button)));
        PostMessageA(main, WM_COMMAND, kExitButton, 0);
    }
    EXPECT_EQ(app.WaitExit(), 0);
    app.Kill();

    std::vector<std::string> markers;
    for (const std::string& name : ListFiles(folder))
        if (name.size() > 7 && Lower(name.substr(name.size() - 7)) == ".marker")
            markers.push_back(name);
    EXPECT_TRUE(markers.empty()) << "a planted DLL ran: " << markers[0];

    char system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    bool systemComdlg = false;
    for (const std::string& path : LoadedModules(log, logStart)) {
        const std::string where = Lower(FolderOf(path));
        const std::string name = Lower(path.substr(where.size() + 1));
        if (where == Lower(system) && name == "comdlg32.dll")
            systemComdlg = true;
        if (name != "stedlite.exe") {
            EXPECT_NE(where, Lower(folder)) << "loaded from the exe's folder: " << path;
        }
    }
    // The trace was read, and the dialog came from the system's comdlg32.
    EXPECT_TRUE(systemComdlg) << "no load of comdlg32.dll from " << system << " in " << log;
}

}  // namespace
