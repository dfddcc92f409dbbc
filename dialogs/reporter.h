// The ordinary reporter of a job on files: its outcomes as message boxes
// owned by one window, each question a box with Yes and No, and between
// the steps the wait cursor, the tick and the window kept painted; its
// progress is the job's of dialogs/job.h (nothing while no job works).
//
// However many files fail, a job asks for at most four clicks: the first
// few failures about single files each get their box; the rest are
// gathered, and the final box names them all.
#ifndef STEDLITE_REPORTER_H
#define STEDLITE_REPORTER_H

#include <windows.h>

#include "../textures/outcome.h"
#include "../textures/text.h"

// Failures about single files shown in boxes of their own; the names
// a final box lists before "and N more".
enum { SHOWN_FAILURES = 3, LISTED_FAILURES = 20 };

// Room for the names a job left past the twentieth, taken once for the job
// when the first of them comes: each name with its terminator, one after
// the other. It holds 16,384 names of the longest a name field takes, and
// some 40,000 of the usual 8.3 form; a name past that is counted, not kept.
enum { KEPT_NAMES_CAP = 16384 * NAME_CAP };

// Room for a final box's text: the end's own text, its sentence naming
// what was not done with twenty names of the longest a name field holds,
// each followed by ", ", "and N more", and the question offering the whole
// list. Every table text fits MESSAGE_CAP, so this always holds them all.
enum { FINAL_CAP = 4 * MESSAGE_CAP + LISTED_FAILURES * (NAME_CAP + 1) };

// What a job's failures about single files were, so far.
struct Gathered {
    int failures;  // every one, shown or not
    int unboxed;   // of them, never shown in a box (OUTCOME_LISTED)
    int listed;    // names held below, in order
    char names[LISTED_FAILURES][NAME_CAP];
    // The names past those, in order, in a block of KEPT_NAMES_CAP bytes
    // (NULL until the first one comes, or when it could not be had).
    char* kept;
    size_t keptUsed;  // bytes of it used
    int keptCount;    // names in it
};

// One job's boxes: their owner, the sentence its final box names the
// failures with (IDS_RUN_NOT_CONVERTED, IDS_RESTORE_NOT_COPIED), and
// what was gathered. Lives as long as the job; what it took for the names
// is given back at the job's end, and by EndBoxReport after the job (one
// that stopped at a refusal).
struct BoxReport {
    HWND owner;
    UINT notDone;
    Gathered gathered;
    bool ticked;  // the tick shown for this job
};

// A reporter showing a job's outcomes on `box`'s window, `box` set up for
// a new job; EndBoxReport once the job returned.
Reporter BoxReporter(BoxReport* box, HWND owner, UINT notDone);
void EndBoxReport(BoxReport* box);

// A failure about one file, counted and, when it has a name that fits a
// name field and there is room, kept: the first twenty for the final box,
// the rest for the whole list. True when it is among the first
// SHOWN_FAILURES, to be shown in a box of its own.
bool GatherFailure(Gathered* g, const char* name);
// Every name kept, in order: the twenty, then the rest.
int KeptNames(const Gathered* g);
// Gives back the block of names and starts afresh.
void ReleaseGathered(Gathered* g);

// The final box's text: the end outcome's text, and when any failure was
// gathered past those shown (or any listed without a box of its own), a
// blank line and the `notDone` sentence
// naming the failures listed (the first ones shown included), then
// "and N more" for the rest: those past the list, those with no name
// or one too long for a name field. A list that would not fit `cap` whole
// names fewer rather than being cut; one that names none is left out.
// *named (when given) is how many names it holds. False (and "") when the
// end's own text cannot be shown.
bool FinalText(const Gathered* g, UINT notDone, const Outcome* end, char* text, size_t cap,
               int* named = NULL);

// The whole list of names a job left, in a dialog of its own ("NAMELIST")
// owned by `owner`, under `caption`: read-only, every name in order; Ctrl+A
// selects them all, Ctrl+C and Copy put the selected ones (all, when none
// is) on the clipboard as text. Returns when it is closed; false when it
// could not be made.
bool OpenNameListDialog(HWND owner, const Gathered* g, const char* caption);

// What a window holding the conversion list shows between a run's steps:
// the wait cursor while it works (set again after an entry that was not
// converted, whose box showed its own), the tick (IDC_TICK, if it has one)
// once an entry was converted, never for a run that converted nothing.
// *ticked says it was shown already, by this job.
void ShowRunStep(HWND wnd, int entry, bool converted, bool* ticked);

#endif
