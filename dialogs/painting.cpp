/*
 * Limits by tick count how often a job looks at its queue, and repaints a window and its chain of
 * owners.
 */
#include "painting.h"

namespace {

// When the queue was last looked at.
DWORD g_lastLook;

const DWORD kLookEveryMs = 100;

}  // namespace

bool PaintDue(bool now)
{
    DWORD tick = GetTickCount();
    // Unsigned subtraction keeps the interval right when the tick count wraps.
    if (!now && tick - g_lastLook < kLookEveryMs)
        return false;
    g_lastLook = tick;
    return true;
}

void PaintWaiting(HWND wnd)
{
    for (HWND w = wnd; w != NULL; w = GetWindow(w, GW_OWNER))
        RedrawWindow(w, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
