#include "reporter.h"

#include "../resources/resource.h"
#include "../textures/restore.h"
#include "dialogs.h"
#include "job.h"
#include "messages.h"
#include "painting.h"

namespace {

void ShowBox(void* ctx, const Outcome* what)
{
    ShowOutcome((HWND)ctx, what);
}

void ShowStep(void* ctx, int entry, bool converted)
{
    HWND wnd = (HWND)ctx;
    ShowRunStep(wnd, entry, converted);
    // After each entry, and at once after the first.
    if (entry >= 0)
        KeepWindowPainted(wnd, entry == 0);
}

// A question in a box of its own, Yes or No.
bool AskBox(void* ctx, const Outcome* question)
{
    return AskOutcome((HWND)ctx, question);
}

}  // namespace

Reporter BoxReporter(HWND owner)
{
    Reporter r = { (void*)owner, ShowBox, ShowStep, JobProgress, AskBox };
    return r;
}

void ShowRunStep(HWND wnd, int entry, bool converted)
{
    if (entry < 0 || !converted)
        SetCursor(LoadCursorA(NULL, IDC_WAIT));
    if (entry == 0) {
        HWND tick = GetDlgItem(wnd, IDC_TICK);
        if (tick != NULL)
            ShowWindow(tick, SW_SHOW);
    }
}

void RestoreAndShow(const Edition* ed, HWND owner)
{
    // The window's controls and menu greyed out meanwhile; Esc or its close
    // box stop the restore. Nothing starts while another job works.
    if (!BeginJob(owner, 0))
        return;
    Reporter rep = BoxReporter(owner);
    RestoreFlicker(ed, &rep);
    EndJob();
}
