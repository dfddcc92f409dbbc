// Painting a window while a long job runs on the thread that owns it.
#ifndef STEDLITE_PAINTING_H
#define STEDLITE_PAINTING_H

#include <windows.h>

// Is it time to look at the queue and paint again? At most every 100 ms,
// and at once when `now` is true; true starts the next interval.
bool PaintDue(bool now);

// Paints whatever of the window and the windows that own it waits to be
// painted, here rather than through the queue, so that no other message of
// the queue is dispatched on the way.
void PaintWaiting(HWND wnd);

#endif
