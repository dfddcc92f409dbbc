#include "painting.h"

#include "job.h"

namespace {

// When the queue was last looked at.
DWORD g_lastLook;

const DWORD kLookEveryMs = 100;

}  // namespace

void KeepWindowPainted(HWND wnd, bool now)
{
    DWORD tick = GetTickCount();
    if (!now && tick - g_lastLook < kLookEveryMs)
        return;
    g_lastLook = tick;
    // Looking at the queue also lets the system take in what uncovered the
    // windows and marks the program as answering. Input is dropped, but for
    // a request to stop the job.
    TakeJobInput();
    // Painted here rather than through the queue, so that no other message
    // of the queue is dispatched on the way.
    for (HWND w = wnd; w != NULL; w = GetWindow(w, GW_OWNER))
        RedrawWindow(w, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
