// A long job on files (a conversion run, a restore) working on the thread
// of the window it was started from. While it works the window shows its
// progress in its title, shows greyed out every control the job makes
// useless, and takes only a request to stop: Esc, its close box, a close
// sent or posted to it, or its one stop button. One job at a time: the
// window is modal to the rest of the program while it works.
#ifndef STEDLITE_JOB_H
#define STEDLITE_JOB_H

#include <windows.h>

// Starts the job of `wnd`: its children (but texts, pictures, group frames
// and the child `stopButton`, 0 for none) and its menu bar are greyed out,
// the focus goes to the stop button or the window. False, and nothing
// changed, when a job already works.
bool BeginJob(HWND wnd, int stopButton);

// Ends it: the title as it was, exactly what was enabled enabled again,
// the focus back where it was.
void EndJob();

// The title as it was, without a count, before a box that speaks for the
// whole job (its last word, a refusal) or a question: a count behind it
// would tell another story. A job that goes on shows its count again once
// it has gone on for another half second.
void PutBackJobTitle();

// A job works (and commands of any window must do nothing meanwhile).
bool JobRunning();

// The window's close, or its stop button, asked for mid-job: the job stops
// before its next file.
void StopJob();

// The Reporter's progress member: `done` of `total` handled. Once the job
// has lasted half a second the title says "done of total - <title>", the
// counts with their thousands separators,
// updated four times a second; the window is kept painted and its
// input sorted (see TakeJobInput). False once a stop was asked for.
bool JobProgress(void* ctx, int done, int total);

// Called between the steps of a job. At most every 100 ms (and at once when
// `now` is true) it takes the keyboard and mouse input waiting for this
// thread (TakeJobInput: dropped, but for a request to stop the job) and
// paints whatever of the window and the windows that own it waits to be
// painted, so that the system sees the program answer and nothing the user
// does reaches a window in the middle of the job. Timers and other posted
// messages wait for the job to end.
void KeepWindowPainted(HWND wnd, bool now);

// Takes the keyboard and mouse input waiting for this thread, and what was
// posted to close the job's window or press its stop button: a stop request
// stops the job, everything else is dropped, so that nothing the user does
// reaches a window in the middle of the job nor is acted on after it.
void TakeJobInput();

#endif
