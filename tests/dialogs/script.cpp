#include "script.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

using namespace testsupport;

namespace dlgtest {

namespace {

Script* g_running;
UINT_PTR g_timer;

// DialogBox shows its dialog only when its queue first runs empty, so the
// timer is re-armed after each tick: one that was always due would keep
// the queue full on a slow machine and the dialog hidden.
void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_running != NULL)
        g_running->Tick();
    if (g_timer != 0)
        g_timer = SetTimer(NULL, g_timer, 10, OnTimer);
}

struct Found {
    const char* caption;
    HWND hwnd;
};

BOOL CALLBACK MatchCaption(HWND hwnd, LPARAM lp)
{
    Found* f = (Found*)lp;
    char cls[32];
    if (!IsWindowVisible(hwnd) || !GetClassNameA(hwnd, cls, sizeof cls) || strcmp(cls, "#32770"))
        return TRUE;
    if (WindowText(hwnd) == f->caption) {
        f->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectDialogs(HWND hwnd, LPARAM lp)
{
    char cls[32];
    if (GetClassNameA(hwnd, cls, sizeof cls) && !strcmp(cls, "#32770"))
        ((std::vector<HWND>*)lp)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> OpenDialogs()
{
    std::vector<HWND> open;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialogs, (LPARAM)&open);
    return open;
}

// Ends every dialog and message box of this thread. Each DialogBox or
// MessageBox returns once its own modal loop runs again, so whatever the
// program was waiting in gives the thread back.
void EndOpenDialogs()
{
    for (HWND h : OpenDialogs())
        EndDialog(h, IDCANCEL);
}

// The last word of a script whose thread never came back: written out, and
// the process ended, rather than left for CTest's time-out.
struct Watchdog {
    HANDLE finished;
    DWORD limitMs;
    const Script* script;
};

DWORD WINAPI WatchScript(void* arg)
{
    Watchdog* w = (Watchdog*)arg;
    if (WaitForSingleObject(w->finished, w->limitMs) == WAIT_OBJECT_0)
        return 0;
    // The thread is stuck where it is, so what it stopped at stays put.
    fprintf(stderr, "FAILED: %s; the thread never came back, 30 s after the limit\n",
            w->script->Where().c_str());
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return 1;
}

}  // namespace

void Script::Tick()
{
    // One step per tick, and never a step inside another one's modal loop.
    // Past the limit the ticks end what is open instead, since the thread
    // may be deep inside the program's modal loops, where Run cannot see
    // the time.
    ++ticks_;
    if (!expired_ && GetTickCount() - start_ > timeoutMs_)
        Expire();
    if (expired_) {
        EndOpenDialogs();
        return;
    }
    if (busy_ || next_ >= steps_.size())
        return;
    busy_ = true;
    if (steps_[next_].run())
        ++next_;
    busy_ = false;
}

std::string Script::Where() const
{
    char head[160];
    snprintf(head, sizeof head, "script of command %u ran out of its %lu ms at step %u of %u, ",
             (unsigned)command_, (unsigned long)timeoutMs_, (unsigned)next_,
             (unsigned)steps_.size());
    std::string where = head;
    if (next_ < steps_.size())
        where += "waiting for " + steps_[next_].what;
    else
        where += "waiting for the main window to be usable again";
    return where;
}

void Script::Expire()
{
    expired_ = true;
    std::string open;
    for (HWND h : OpenDialogs())
        open += (open.empty() ? "\"" : ", \"") + WindowText(h) + "\"";
    ADD_FAILURE() << Where() << "; open: " << (open.empty() ? std::string("no dialog") : open);
}

bool Script::Run(HWND main, WPARAM command, DWORD timeoutMs)
{
    next_ = 0;
    ticks_ = 0;
    command_ = command;
    start_ = GetTickCount();
    timeoutMs_ = timeoutMs;
    expired_ = false;
    Watchdog watch = { CreateEventA(NULL, TRUE, FALSE, NULL), timeoutMs + 30000, this };
    HANDLE watcher = CreateThread(NULL, 0, WatchScript, &watch, 0, NULL);
    g_running = this;
    g_timer = SetTimer(NULL, 0, 10, OnTimer);
    PostMessageA(main, WM_COMMAND, command, 0);
    // A tick comes only once the posted command has been taken from the
    // queue, so two of them mean the command has at least started.
    bool done = PumpUntil(
        [&] {
            return !expired_ && ticks_ >= 2 && next_ >= steps_.size() && IsWindowEnabled(main) &&
                   GetWindow(main, GW_ENABLEDPOPUP) == NULL;
        },
        timeoutMs);
    if (!done) {
        if (!expired_)
            Expire();
        // End whatever is still open, the newest first, so nothing hangs.
        for (int round = 0; round < 10 && !OpenDialogs().empty(); ++round) {
            EndOpenDialogs();
            PumpUntil([] { return false; }, 100);
        }
    }
    KillTimer(NULL, g_timer);
    g_timer = 0;
    g_running = NULL;
    SetEvent(watch.finished);
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    CloseHandle(watch.finished);
    return done;
}

HWND FindDialog(const char* caption)
{
    Found f = { caption, NULL };
    EnumThreadWindows(GetCurrentThreadId(), MatchCaption, (LPARAM)&f);
    return f.hwnd;
}

Step WaitDialog(const char* caption, HWND* out)
{
    return Step(
        [caption, out] {
            *out = FindDialog(caption);
            return *out != NULL;
        },
        std::string("the dialog \"") + caption + "\"");
}

Step WaitGone(const HWND* dlg)
{
    return Step([dlg] { return !IsWindow(*dlg); }, "a dialog to close");
}

Step WaitIdle(const HWND* dlg)
{
    return Step([dlg] { return IsWindowEnabled(*dlg) && GetWindow(*dlg, GW_ENABLEDPOPUP) == NULL; },
                "a dialog to be usable again, with nothing open over it");
}

Step WaitBoxes(const testsupport::BoxCatcher& catcher, size_t count)
{
    return Step([&catcher, count] { return catcher.boxes.size() >= count; },
                std::to_string(count) + " message boxes in all");
}

Step Do(std::function<void()> action)
{
    return [action] {
        action();
        return true;
    };
}

Step Click(const HWND* dlg, int id)
{
    return [dlg, id] {
        HWND button = GetDlgItem(*dlg, id);
        EXPECT_NE(button, (HWND)NULL) << "button " << id;
        if (!IsWindowEnabled(button)) {
            ADD_FAILURE() << "button " << id << " is disabled";
            return true;
        }
        PostMessageA(*dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
        return true;
    };
}

Step PressEsc(const HWND* dlg)
{
    return [dlg] {
        // Through the dialog's own keyboard handling, from its first control.
        PostMessageA(GetWindow(*dlg, GW_CHILD), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageA(GetWindow(*dlg, GW_CHILD), WM_KEYUP, VK_ESCAPE, 0xC0010001);
        return true;
    };
}

Step PressCloseBox(const HWND* dlg)
{
    return [dlg] {
        PostMessageA(*dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    };
}

void SelectEntries(HWND dlg, int listId, const std::vector<int>& indexes)
{
    HWND list = GetDlgItem(dlg, listId);
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    for (int i : indexes)
        SendMessageA(list, LB_SETSEL, TRUE, i);
    // LB_SETSEL notifies nobody; a click would.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), (LPARAM)list);
}

void SelectAll(HWND dlg, int listId)
{
    HWND list = GetDlgItem(dlg, listId);
    SendMessageA(list, LB_SETSEL, TRUE, -1);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), (LPARAM)list);
}

}  // namespace dlgtest
