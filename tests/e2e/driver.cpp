#include "driver.h"

#include <stdio.h>
#include <string.h>

#include "../../resources/resource.h"

using testsupport::CaughtBox;

namespace e2e {

Stedlite::~Stedlite()
{
    if (pi_.hProcess != NULL) {
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT)
            Kill();
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
}

bool Stedlite::Start(const std::string& folder)
{
    std::string exe = folder + "\\Stedlite.exe";
    if (!CopyFileA(testsupport::StedliteExe().c_str(), exe.c_str(), FALSE))
        return false;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::string cmd = "\"" + exe + "\"";
    return CreateProcessA(exe.c_str(), &cmd[0], NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si,
                          &pi_) != FALSE;
}

bool Stedlite::StartDebugged(const std::string& folder, testsupport::Debugger* debugger)
{
    std::string exe = folder + "\\Stedlite.exe";
    if (!CopyFileA(testsupport::StedliteExe().c_str(), exe.c_str(), FALSE))
        return false;
    return debugger->Start(exe, "\"" + exe + "\"", folder, &pi_);
}

namespace {

struct Search {
    DWORD pid;
    const char* cls;
    const char* caption;
    bool messageBox;
    HWND found;
    // The captions of the process's visible windows, one after the other:
    // a long job writes its count into its window's caption.
    std::string captions;
};

BOOL CALLBACK FindTop(HWND hwnd, LPARAM lp)
{
    Search* s = (Search*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->pid || !IsWindowVisible(hwnd))
        return TRUE;
    char buf[512];
    GetWindowTextA(hwnd, buf, sizeof buf);
    s->captions += buf;
    s->captions += '\n';
    if (s->caption != NULL && strcmp(buf, s->caption) != 0)
        return TRUE;
    if (s->cls != NULL) {
        GetClassNameA(hwnd, buf, sizeof buf);
        if (strcmp(buf, s->cls) != 0)
            return TRUE;
    }
    if (s->messageBox && !testsupport::IsMessageBox(hwnd))
        return TRUE;
    s->found = hwnd;
    return FALSE;
}

// Waits for the window; NULL once the program ended, or showed no change
// in its captions for timeoutMs. A long job counts in its caption: on a
// busy machine it may take many times its usual time, and is waited for
// as long as it goes on (up to ten times the limit, five minutes at most).
HWND WaitFor(Search s, HANDLE process, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    const DWORD longest = timeoutMs > 30000 ? (timeoutMs > 300000 ? timeoutMs : 300000)
                                            : 10 * timeoutMs;
    DWORD idleSince = start;
    std::string before;
    for (;;) {
        s.found = NULL;
        s.captions.clear();
        EnumWindows(FindTop, (LPARAM)&s);
        if (s.found != NULL)
            return s.found;
        DWORD now = GetTickCount();
        if (s.captions != before) {
            before = s.captions;
            idleSince = now;
        }
        if (now - idleSince > timeoutMs || now - start > longest)
            return NULL;
        if (WaitForSingleObject(process, 5) == WAIT_OBJECT_0)
            return NULL;
    }
}

}  // namespace

HWND Stedlite::WaitMainWindow(DWORD timeoutMs)
{
    return WaitFor(Search{ pi_.dwProcessId, "Flicker", NULL, false, NULL, {} }, pi_.hProcess,
                   timeoutMs);
}

HWND Stedlite::WaitWindow(const std::string& caption, DWORD timeoutMs)
{
    return WaitFor(Search{ pi_.dwProcessId, NULL, caption.c_str(), false, NULL, {} }, pi_.hProcess,
                   timeoutMs);
}

bool Stedlite::WaitMessageBox(CaughtBox* box, HWND* hwnd, DWORD timeoutMs)
{
    HWND found = WaitFor(Search{ pi_.dwProcessId, "#32770", NULL, true, NULL, {} }, pi_.hProcess,
                         timeoutMs);
    if (found == NULL)
        return false;
    // The box may still be filling in its text.
    DWORD start = GetTickCount();
    do {
        *box = testsupport::ReadMessageBox(found);
    } while (box->text.empty() && GetTickCount() - start < 2000 && (Sleep(5), true));
    if (hwnd)
        *hwnd = found;
    return true;
}

bool Stedlite::DismissMessageBox(CaughtBox* box, DWORD timeoutMs)
{
    HWND hwnd = NULL;
    if (!WaitMessageBox(box, &hwnd, timeoutMs))
        return false;
    PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    // Gone before the next one is looked for.
    DWORD start = GetTickCount();
    while (IsWindow(hwnd) && GetTickCount() - start < 5000)
        Sleep(5);
    return !IsWindow(hwnd);
}

long Stedlite::WaitExit(DWORD timeoutMs)
{
    if (WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return (long)code;
}

bool Stedlite::Kill()
{
    // Wine's TerminateProcess also succeeds on a process that has already
    // ended: the process must be live first, and an exit code the program
    // never uses shows whose end it was.
    const UINT killed = 99;
    if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_TIMEOUT)
        return false;
    BOOL terminated = TerminateProcess(pi_.hProcess, killed);
    DWORD code = 0;
    return WaitForSingleObject(pi_.hProcess, 5000) == WAIT_OBJECT_0 && terminated &&
           GetExitCodeProcess(pi_.hProcess, &code) && code == killed;
}

HWND OpenFs98Dialog(Stedlite& app, HWND main)
{
    PostMessageA(main, WM_COMMAND, testsupport::kRemoveFs98Button, 0);
    return app.WaitWindow(testsupport::kConvCaption);
}

void StartRun(HWND dialog)
{
    Press(dialog, testsupport::kConvertRunButton);
}

void StartRestore(HWND main)
{
    PostMessageA(main, WM_COMMAND, testsupport::kRestoreFs98Button, 0);
}

void PressExit(HWND main)
{
    PostMessageA(main, WM_COMMAND, testsupport::kExitButton, 0);
}

// Opens the FS98 dialog, adds every texture of the folder to the nine names
// it lists by itself, then `extra` names the folder no longer shows (put in
// directly, as the add dialog offers only what is there). Returns the
// dialog, or NULL when the list does not then hold exactly `expected` names.
// The convert button is not pressed yet.
HWND ListAll(Stedlite& app, size_t expected, const std::vector<std::string>& extra)
{
    HWND main = app.WaitMainWindow();
    if (main == NULL)
        return NULL;
    HWND dlg = OpenFs98Dialog(app, main);
    if (dlg == NULL)
        return NULL;
    HWND list = GetDlgItem(dlg, testsupport::kConvertList);
    Press(dlg, testsupport::kAddTexturesButton);
    HWND add = app.WaitWindow(testsupport::kAddCaption);
    if (add == NULL)
        return NULL;
    HWND addList = GetDlgItem(add, testsupport::kAddList);
    int n = 0;
    DWORD waited = GetTickCount();
    while ((n = (int)SendMessageA(addList, LB_GETCOUNT, 0, 0)) <= 0 &&
           GetTickCount() - waited < 10000)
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
    // Names the folder no longer shows, as the user would type them back;
    // the add dialog adds none that is already listed, the defaults included.
    for (const std::string& name : extra)
        if (SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name.c_str()) == LB_ERR)
            SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name.c_str());
    int listed = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (listed < 0 || (size_t)listed != expected) {
        fprintf(stderr, "%d names listed, %zu expected\n", listed, expected);
        return NULL;
    }
    return dlg;
}

void Press(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

}  // namespace e2e
