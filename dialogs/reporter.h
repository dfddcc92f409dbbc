// The ordinary reporter of a job on files: each outcome its own message
// box, owned by one window, each question a box with Yes and No, and
// between the steps the wait cursor, the tick and the window kept painted.
#ifndef STEDLITE_REPORTER_H
#define STEDLITE_REPORTER_H

#include <windows.h>

#include "../textures/outcome.h"

// A reporter whose boxes are owned by `owner` (the conversion dialog, or the
// main window for a restore). It holds nothing but the window; its progress
// is the job's of dialogs/job.h (nothing while no job works).
Reporter BoxReporter(HWND owner);

// What a window holding the conversion list shows between a run's steps:
// the wait cursor while it works (set again after an entry that was not
// converted, whose box showed its own), the tick (IDC_TICK, if it has one)
// after the first entry.
void ShowRunStep(HWND wnd, int entry, bool converted);

#endif
