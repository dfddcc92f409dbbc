// Scripted GUI sessions: a list of steps run one at a time from a thread
// timer. The timer fires inside every modal loop on this thread, so steps go
// on running while the program sits in DialogBox or MessageBox.
#ifndef STEDLITE_TEST_SCRIPT_H
#define STEDLITE_TEST_SCRIPT_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace dlgtest {

// A step returns true when it is done, false to be asked again on the next
// tick (a wait). A tick comes only once the posted messages are handled, so
// what one step posts has been handled when the next step runs.
using Step = std::function<bool()>;

class Script {
public:
    void Then(Step step) { steps_.push_back(step); }
    // Posts `command` to `main`, then runs the steps. True when every step
    // ran and the main window is usable again within timeoutMs; otherwise
    // the failure is recorded and every dialog left open is ended.
    bool Run(HWND main, WPARAM command, DWORD timeoutMs = 20000);
    void Tick();

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    int ticks_ = 0;
    bool busy_ = false;
};

// A visible dialog of this thread with this caption, or NULL (message boxes
// count as dialogs here too).
HWND FindDialog(const char* caption);

// Steps.
Step WaitDialog(const char* caption, HWND* out);
Step WaitGone(const HWND* dlg);
// The dialog has no modal window of its own open over it.
Step WaitIdle(const HWND* dlg);
Step WaitBoxes(const testsupport::BoxCatcher& catcher, size_t count);
Step Do(std::function<void()> action);
// Presses an enabled button, as a click would (posted). A disabled button
// fails the test and is not pressed.
Step Click(const HWND* dlg, int id);
Step PressEsc(const HWND* dlg);
Step PressCloseBox(const HWND* dlg);

// Selects the entries at `indexes` of a list (all others cleared) and tells
// the dialog, as a click would.
void SelectEntries(HWND dlg, int listId, const std::vector<int>& indexes);
void SelectAll(HWND dlg, int listId);

}  // namespace dlgtest

#endif
