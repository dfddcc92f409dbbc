#include "painting.h"

namespace {

// When the queue was last looked at.
DWORD g_lastLook;

const DWORD kLookEveryMs = 100;

void DropInput(UINT first, UINT last)
{
    MSG msg;
    // Bounded: input keeps arriving while we read it.
    for (int n = 0; n < 256 && PeekMessageA(&msg, NULL, first, last, PM_REMOVE); ++n) {
    }
}

}  // namespace

void KeepWindowPainted(HWND wnd, bool now)
{
    DWORD tick = GetTickCount();
    if (!now && tick - g_lastLook < kLookEveryMs)
        return;
    g_lastLook = tick;
    // Looking at the queue also lets the system take in what uncovered the
    // windows and marks the program as answering.
    DropInput(WM_KEYFIRST, WM_KEYLAST);
    DropInput(WM_MOUSEFIRST, WM_MOUSELAST);
    DropInput(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
    // Painted here rather than through the queue, so that no other message
    // of the queue is dispatched on the way.
    for (HWND w = wnd; w != NULL; w = GetWindow(w, GW_OWNER))
        RedrawWindow(w, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
