#include "job.h"

#include <strsafe.h>

#include "../textures/text.h"
#include "painting.h"

namespace {

// What BeginJob changed, to be put back by EndJob.
struct Job {
    bool active;
    bool stop;
    HWND wnd;
    HWND stopButton;  // NULL for none
    int stopId;
    char title[256];
    bool titleRead;
    bool titleChanged;
    DWORD start;
    DWORD shown;
    HWND focus;
    HWND disabled[64];
    int disabledCount;
    int menuDisabled[32];  // positions in the menu bar
    int menuCount;
};

// One job at a time, on the one thread that has windows.
Job g_job;

// Four times a second: each new title paints the window's whole frame
// again, caption and menu bar, about 0.7 ms under Wine, which twenty times
// a second came to a hundredth of a long restore.
const DWORD kShowEveryMs = 250;
// A job shorter than this shows no count at all.
const DWORD kShowAfterMs = 500;

// Controls that take no input of their own are left as they look.
bool TakesInput(HWND child)
{
    char cls[16];
    if (GetClassNameA(child, cls, sizeof cls) == 0)
        return true;
    if (lstrcmpiA(cls, "Static") == 0)
        return false;
    LONG style = GetWindowLongA(child, GWL_STYLE);
    return !(lstrcmpiA(cls, "Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX);
}

// The menu bar drawn again at once, as it now is. Under Wine DrawMenuBar
// alone marks nothing to be painted, and the job's thread paints only what
// is marked: the frame is marked and painted here.
void DrawMenuNow(HWND wnd)
{
    DrawMenuBar(wnd);
    RedrawWindow(wnd, NULL, NULL, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

void DisableControls(Job* job)
{
    for (HWND child = GetWindow(job->wnd, GW_CHILD);
         child != NULL && job->disabledCount < (int)ARRAYSIZE(job->disabled);
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == job->stopButton || !IsWindowEnabled(child) || !TakesInput(child))
            continue;
        job->disabled[job->disabledCount++] = child;
        EnableWindow(child, FALSE);
    }
    HMENU menu = GetMenu(job->wnd);
    int items = menu != NULL ? GetMenuItemCount(menu) : 0;
    for (int pos = 0; pos < items && job->menuCount < (int)ARRAYSIZE(job->menuDisabled); ++pos) {
        UINT state = GetMenuState(menu, pos, MF_BYPOSITION);
        if (state == (UINT)-1 || (state & (MF_GRAYED | MF_DISABLED)))
            continue;
        job->menuDisabled[job->menuCount++] = pos;
        EnableMenuItem(menu, pos, MF_BYPOSITION | MF_GRAYED);
    }
    if (job->menuCount > 0)
        DrawMenuNow(job->wnd);
}

void EnableControls(Job* job)
{
    for (int i = 0; i < job->disabledCount; ++i)
        if (IsWindow(job->disabled[i]))
            EnableWindow(job->disabled[i], TRUE);
    HMENU menu = GetMenu(job->wnd);
    if (menu != NULL && job->menuCount > 0) {
        for (int i = 0; i < job->menuCount; ++i)
            EnableMenuItem(menu, job->menuDisabled[i], MF_BYPOSITION | MF_ENABLED);
        DrawMenuNow(job->wnd);
    }
}

// "1,505 of 3,009 - <title>": the count first, so that a narrow caption and
// the taskbar button show it, written as the boxes write counts.
void ShowCount(Job* job, int done, int total)
{
    char doneText[COUNT_CAP];
    char totalText[COUNT_CAP];
    char text[ARRAYSIZE(job->title) + 2 * COUNT_CAP + 8];
    if (!job->titleRead || !FormatCount(doneText, sizeof doneText, done) ||
        !FormatCount(totalText, sizeof totalText, total) ||
        FAILED(StringCchPrintfA(text, ARRAYSIZE(text), "%s of %s - %s", doneText, totalText,
                                job->title)))
        return;
    SetWindowTextA(job->wnd, text);
    job->titleChanged = true;
}

bool IsStopClick(const Job* job, const MSG& msg)
{
    if (msg.message != WM_LBUTTONUP || job->stopButton == NULL || msg.hwnd != job->stopButton)
        return false;
    RECT r;
    POINT at = { (short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam) };
    return GetClientRect(job->stopButton, &r) && PtInRect(&r, at);
}

bool IsStopKey(const MSG& msg)
{
    return (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
           (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4);
}

// Takes the messages of one range (of `wnd` only, or NULL for all of the
// thread's); true when one of them asked for a stop. Bounded: input keeps
// arriving while it is read.
bool TakeRange(const Job* job, HWND wnd, UINT first, UINT last)
{
    bool stop = false;
    MSG msg;
    for (int n = 0; n < 256 && PeekMessageA(&msg, wnd, first, last, PM_REMOVE); ++n) {
        if (!job->active)
            continue;
        switch (msg.message) {
        case WM_CLOSE: stop = true; break;
        case WM_SYSCOMMAND: stop = stop || (msg.wParam & 0xFFF0) == SC_CLOSE; break;
        case WM_COMMAND:
            stop = stop || (job->stopButton != NULL && LOWORD(msg.wParam) == job->stopId);
            break;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP: stop = stop || (msg.hwnd == job->wnd && msg.wParam == HTCLOSE); break;
        default: stop = stop || IsStopKey(msg) || IsStopClick(job, msg); break;
        }
    }
    return stop;
}

}  // namespace

bool BeginJob(HWND wnd, int stopButton)
{
    if (g_job.active || wnd == NULL)
        return false;
    Job& job = g_job;
    ZeroMemory(&job, sizeof job);
    job.wnd = wnd;
    job.stopId = stopButton;
    job.stopButton = stopButton != 0 ? GetDlgItem(wnd, stopButton) : NULL;
    int got = GetWindowTextA(wnd, job.title, (int)ARRAYSIZE(job.title));
    // A title that may have been cut is not shown with a count, and not put back.
    job.titleRead = got >= 0 && got + 1 < (int)ARRAYSIZE(job.title);
    job.start = GetTickCount();
    job.focus = GetFocus();
    DisableControls(&job);
    SetFocus(job.stopButton != NULL ? job.stopButton : wnd);
    job.active = true;
    return true;
}

void EndJob()
{
    Job& job = g_job;
    if (!job.active)
        return;
    job.active = false;
    EnableControls(&job);
    if (job.focus != NULL && IsWindow(job.focus) && IsWindowEnabled(job.focus))
        SetFocus(job.focus);
    // Last, so that a title without a count means the job has ended.
    if (job.titleChanged && IsWindow(job.wnd))
        SetWindowTextA(job.wnd, job.title);
}

void PutBackJobTitle()
{
    Job& job = g_job;
    if (!job.active)
        return;
    if (job.titleChanged && IsWindow(job.wnd))
        SetWindowTextA(job.wnd, job.title);
    job.titleChanged = false;
    // The half second starts again: a job that goes on after a question
    // and ends soon shows no count.
    job.start = GetTickCount();
}

bool JobRunning()
{
    return g_job.active;
}

void StopJob()
{
    if (g_job.active)
        g_job.stop = true;
}

bool JobProgress(void*, int done, int total)
{
    Job& job = g_job;
    if (!job.active)
        return true;
    DWORD now = GetTickCount();
    if (now - job.start >= kShowAfterMs && now - job.shown >= kShowEveryMs) {
        job.shown = now;
        ShowCount(&job, done, total);
    }
    KeepWindowPainted(job.wnd, false);
    return !job.stop;
}

void KeepWindowPainted(HWND wnd, bool now)
{
    if (!PaintDue(now))
        return;
    // Looking at the queue also lets the system take in what uncovered the
    // windows and marks the program as answering.
    TakeJobInput();
    PaintWaiting(wnd);
}

void TakeJobInput()
{
    Job& job = g_job;
    // Most looks find the queue empty: one look at all of it then stands
    // for the five below, each a call to the window system.
    MSG waiting;
    if (!PeekMessageA(&waiting, NULL, 0, 0, PM_NOREMOVE))
        return;
    bool stop = TakeRange(&job, NULL, WM_KEYFIRST, WM_KEYLAST);
    stop = TakeRange(&job, NULL, WM_MOUSEFIRST, WM_MOUSELAST) || stop;
    stop = TakeRange(&job, NULL, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK) || stop;
    if (job.active) {
        // Posted to the window itself: a close, the stop button's command;
        // any other command is dropped rather than run after the job.
        stop = TakeRange(&job, job.wnd, WM_CLOSE, WM_CLOSE) || stop;
        stop = TakeRange(&job, job.wnd, WM_COMMAND, WM_SYSCOMMAND) || stop;
    }
    if (stop)
        StopJob();
}
