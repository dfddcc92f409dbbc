// Scripted GUI sessions: a list of steps run one at a time from a thread
// timer. The timer fires inside every modal loop on this thread, so steps go
// on running while the program sits in DialogBox or MessageBox.
#ifndef STEDLITE_TEST_SCRIPT_H
#define STEDLITE_TEST_SCRIPT_H

#include <windows.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support.h"

namespace dlgtest {

// A step returns true when it is done, false to be asked again on the next
// tick (a wait). A tick comes only once the posted messages are handled, so
// what one step posts has been handled when the next step runs. `what` says
// what a wait waits for, in the failure of a script that never got past it.
struct Step {
    std::function<bool()> run;
    std::string what;

    template <class F, class = typename std::enable_if<
                           !std::is_same<typename std::decay<F>::type, Step>::value>::type>
    Step(F f, std::string waitsFor = "a step of the test's own")
        : run(std::move(f)), what(std::move(waitsFor))
    {
    }
};

class Script {
public:
    void Then(Step step) { steps_.push_back(step); }
    // Posts `command` to `main`, then runs the steps. True when every step
    // ran and the main window is usable again within timeoutMs; otherwise
    // the failure is recorded, naming the step it stopped at and the
    // dialogs open then, and every dialog left open is ended. The limit
    // holds inside the program's modal loops too (the ticks end them), and a
    // thread that is never given a tick again is given a further 30 s, after
    // which the failure is written out and the process ends.
    bool Run(HWND main, WPARAM command, DWORD timeoutMs = 20000);
    void Tick();
    // The command, the step it is at and what that step waits for.
    std::string Where() const;

private:
    void Expire();

    std::vector<Step> steps_;
    size_t next_ = 0;
    int ticks_ = 0;
    bool busy_ = false;
    WPARAM command_ = 0;
    DWORD start_ = 0;
    DWORD timeoutMs_ = 0;
    bool expired_ = false;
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
