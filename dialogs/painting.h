// Keeps a window painted while a long job runs on the thread that owns it.
#ifndef STEDLITE_PAINTING_H
#define STEDLITE_PAINTING_H

#include <windows.h>

// Called between the steps of a job. At most every 100 ms (and at once when
// `now` is true) it paints whatever of the window and the windows that own
// it waits to be painted, and takes the keyboard and mouse input waiting for
// this thread (TakeJobInput: dropped, but for a request to stop the job), so
// that the system sees the program answer and nothing the user does reaches
// a window in the middle of the job. Timers and other posted messages wait
// for the job to end.
void KeepWindowPainted(HWND wnd, bool now);

#endif
