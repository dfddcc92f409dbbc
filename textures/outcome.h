// How a job on files (a conversion run, a restore) tells what happened,
// without knowing how it is shown: the caller hands it a Reporter and the
// job reports each outcome through it and goes on, or returns.
//
// A job:
//   - fills an Outcome for each thing the user must hear of: the message's
//     IDS_ number (resources/resource.h), the name or folder it quotes (or
//     NULL), the counts its text takes, and its kind;
//   - calls ReportOutcome(reporter, &outcome); the reporter shows it (a
//     box, in dialogs/) or gathers it, and the job carries on as before;
//   - calls ReportStep(reporter, entry, converted) between its steps:
//     entry -1 once the folders are checked and after any recovery, then
//     after each entry with whether it was done. The reporter keeps the
//     window painted, sets the wait cursor, shows the tick.
// A job never opens a box, pumps messages or holds a window of its own.
//
// The struct only grows: a member added later (a progress and stop query,
// a yes/no question) goes at the end, and is NULL for a reporter made
// before it existed; the inline helpers below treat a NULL member as "do
// nothing" (or "no"), so a caller never checks. Make a Reporter with an
// empty initializer and set the members it has, or with a dialogs/ function.
#ifndef STEDLITE_OUTCOME_H
#define STEDLITE_OUTCOME_H

#include <stddef.h>

// Room for a message's text with the name it quotes: longer than any name
// or path field, so that a name refused for its length can still be shown.
// A text that would not fit whole is never cut: the message's unnamed twin
// is shown instead.
enum { MESSAGE_CAP = 600 };

// What an outcome is to the job, so that a reporter can treat alike what is
// alike (say, gather the failures about single files after the first few).
enum OutcomeKind {
    OUTCOME_FILE,     // about one file; the job goes on with the next
    OUTCOME_REFUSED,  // the job stops before it touches anything
    OUTCOME_END,      // the job's last word: its counts
    // About one file the user has heard of already (a question named it):
    // counted and named with the failures, never a box of its own.
    OUTCOME_LISTED,
};

// The numbers a message's text takes, in the order its %d stand (three for
// a stopped job: done, of how many, and how many were not started).
enum { OUTCOME_COUNTS = 3 };

struct Outcome {
    unsigned message;            // IDS_ of the text
    const char* name;            // what its %s quotes; NULL or "" for none
    int counts[OUTCOME_COUNTS];  // what its %d take, in order
    OutcomeKind kind;
    // A sentence added to the end of the text (the run's recovered
    // textures): its IDS_ (0 for none) and the count it takes.
    unsigned sentence;
    int sentenceCount;
    // What a second %s quotes, after `name` (a question naming two
    // folders); NULL for none.
    const char* secondName;
};

struct Reporter {
    void* ctx;
    void (*report)(void* ctx, const Outcome* outcome);
    void (*step)(void* ctx, int entry, bool converted);
    // Between two textures of a long job: `done` of `total` handled so far.
    // False asks the job to stop there: the rest are not started.
    bool (*progress)(void* ctx, int done, int total);
    // A question with Yes and No, its text an outcome's; true for Yes.
    bool (*ask)(void* ctx, const Outcome* question);
};

inline void ReportOutcome(const Reporter* r, const Outcome* outcome)
{
    if (r != NULL && r->report != NULL)
        r->report(r->ctx, outcome);
}

inline void ReportStep(const Reporter* r, int entry, bool converted)
{
    if (r != NULL && r->step != NULL)
        r->step(r->ctx, entry, converted);
}

// May the job go on past `done` of `total`? Yes when nobody asked it to stop.
inline bool ReportProgress(const Reporter* r, int done, int total)
{
    return r == NULL || r->progress == NULL || r->progress(r->ctx, done, total);
}

// The answer to a question; No when nobody can answer.
inline bool AskYesNo(const Reporter* r, const Outcome* question)
{
    return r != NULL && r->ask != NULL && r->ask(r->ctx, question);
}

// The outcome that quotes nothing and takes no count.
inline Outcome PlainOutcome(unsigned message, OutcomeKind kind)
{
    Outcome o = { message, NULL, { 0, 0, 0 }, kind, 0, 0, NULL };
    return o;
}

inline Outcome NamedOutcome(unsigned message, const char* name, OutcomeKind kind)
{
    Outcome o = { message, name, { 0, 0, 0 }, kind, 0, 0, NULL };
    return o;
}

inline Outcome CountOutcome(unsigned message, int first, int second, OutcomeKind kind)
{
    Outcome o = { message, NULL, { first, second, 0 }, kind, 0, 0, NULL };
    return o;
}

// An outcome that quotes two names or folders, in the order its %s stand.
inline Outcome TwoNamedOutcome(unsigned message, const char* name, const char* second,
                               OutcomeKind kind)
{
    Outcome o = { message, name, { 0, 0, 0 }, kind, 0, 0, second };
    return o;
}

// One call for the common forms.
inline void ReportPlain(const Reporter* r, unsigned message, OutcomeKind kind)
{
    Outcome o = PlainOutcome(message, kind);
    ReportOutcome(r, &o);
}

inline void ReportName(const Reporter* r, unsigned message, const char* name, OutcomeKind kind)
{
    Outcome o = NamedOutcome(message, name, kind);
    ReportOutcome(r, &o);
}

inline void ReportCounts(const Reporter* r, unsigned message, int first, int second,
                         OutcomeKind kind)
{
    Outcome o = CountOutcome(message, first, second, kind);
    ReportOutcome(r, &o);
}

#endif
