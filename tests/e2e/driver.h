// Drives the real Stedlite.exe as its own process, from outside, as a user
// would: find its windows, press buttons, read and dismiss message boxes.
#ifndef STEDLITE_TEST_DRIVER_H
#define STEDLITE_TEST_DRIVER_H

#include <windows.h>

#include <string>
#include <vector>

#include "debugger.h"
#include "support.h"

namespace e2e {

class Stedlite {
public:
    Stedlite() = default;
    ~Stedlite();
    Stedlite(const Stedlite&) = delete;
    Stedlite& operator=(const Stedlite&) = delete;

    // Starts a copy of the program in `folder`; false if it did not start.
    bool Start(const std::string& folder);
    // The same under `debugger`, whose breakpoints are set already; its
    // thread owns the process's debug events, this object its windows.
    bool StartDebugged(const std::string& folder, testsupport::Debugger* debugger);
    // Each wait below ends in failure once the program has ended, or has
    // shown no change in its windows' captions for timeoutMs: a long job's
    // caption counts its progress, and a busy machine may slow it many
    // times over.
    // Waits for the main window.
    HWND WaitMainWindow(DWORD timeoutMs = 10000);
    // Waits for a top-level window of the process with this caption
    // (a dialog or a message box).
    HWND WaitWindow(const std::string& caption, DWORD timeoutMs = 10000);
    // Waits for any message box of the process and reads it.
    bool WaitMessageBox(testsupport::CaughtBox* box, HWND* hwnd, DWORD timeoutMs = 20000);
    // Reads the next message box and presses its OK button.
    bool DismissMessageBox(testsupport::CaughtBox* box, DWORD timeoutMs = 20000);
    // Waits for the process to end; its exit code, or -1 on timeout.
    long WaitExit(DWORD timeoutMs = 10000);
    // Ends the process at once. True only when it was still running and
    // this call is what ended it.
    bool Kill();

    DWORD pid() const { return pi_.dwProcessId; }
    HANDLE process() const { return pi_.hProcess; }

private:
    PROCESS_INFORMATION pi_ = {};
};

// Presses a dialog's button the way a click does (posted, so that a modal
// loop it starts cannot block the test).
void Press(HWND dialog, int id);

// The verbs of a session, each as the user's click starts it (posted):
// "Remove FS98 Flicker" on the main window, then waits for the conversion
// dialog (NULL when it does not come).
HWND OpenFs98Dialog(Stedlite& app, HWND main);
// "Remove Flickering Night Lights" in the conversion dialog: a run of its list.
void StartRun(HWND dialog);
// "Restore FS98 Flicker" on the main window.
void StartRestore(HWND main);
// "Exit" on the main window.
void PressExit(HWND main);

// Opens the FS98 dialog, adds every texture of the folder to the nine names
// it lists by itself, then `extra` names put in directly. Returns the
// dialog, or NULL when the list does not then hold exactly `expected`
// names. The convert button is not pressed yet.
HWND ListAll(Stedlite& app, size_t expected, const std::vector<std::string>& extra);

}  // namespace e2e

#endif
