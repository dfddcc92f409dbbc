#include "script.h"

#include <gtest/gtest.h>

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

}  // namespace

void Script::Tick()
{
    // One step per tick, and never a step inside another one's modal loop.
    ++ticks_;
    if (busy_ || next_ >= steps_.size())
        return;
    busy_ = true;
    if (steps_[next_]())
        ++next_;
    busy_ = false;
}

bool Script::Run(HWND main, WPARAM command, DWORD timeoutMs)
{
    next_ = 0;
    ticks_ = 0;
    g_running = this;
    g_timer = SetTimer(NULL, 0, 10, OnTimer);
    PostMessageA(main, WM_COMMAND, command, 0);
    // A tick comes only once the posted command has been taken from the
    // queue, so two of them mean the command has at least started.
    bool done = PumpUntil([&] {
        return ticks_ >= 2 && next_ >= steps_.size() && IsWindowEnabled(main) &&
               GetWindow(main, GW_ENABLEDPOPUP) == NULL;
    }, timeoutMs);
    KillTimer(NULL, g_timer);
    g_timer = 0;
    g_running = NULL;
    if (!done) {
        ADD_FAILURE() << "script of command " << command << " stopped at step " << next_ << " of "
                      << steps_.size();
        // End whatever is still open, the newest first, so nothing hangs.
        for (int round = 0; round < 10; ++round) {
            std::vector<HWND> open;
            EnumThreadWindows(GetCurrentThreadId(), CollectDialogs, (LPARAM)&open);
            if (open.empty())
                break;
            for (HWND h : open)
                EndDialog(h, IDCANCEL);
            PumpUntil([] { return false; }, 100);
        }
    }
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
    return [caption, out] {
        *out = FindDialog(caption);
        return *out != NULL;
    };
}

Step WaitGone(const HWND* dlg)
{
    return [dlg] { return !IsWindow(*dlg); };
}

Step WaitIdle(const HWND* dlg)
{
    return [dlg] { return IsWindowEnabled(*dlg) && GetWindow(*dlg, GW_ENABLEDPOPUP) == NULL; };
}

Step WaitBoxes(const testsupport::BoxCatcher& catcher, size_t count)
{
    return [&catcher, count] { return catcher.boxes.size() >= count; };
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
