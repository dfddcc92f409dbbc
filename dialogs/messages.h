// Every message box the program shows, from one table: its text and
// caption from the string table (resources/messages.rc), its icon, and the
// unnamed twin that stands in for a named text that cannot be shown whole.
#ifndef STEDLITE_MESSAGES_H
#define STEDLITE_MESSAGES_H

#include <windows.h>

#include <stddef.h>

#include "../textures/outcome.h"

// What a message's text takes, in its order: nothing, the name or folder
// it quotes (%s), or counts (%d); or two names (a question naming two
// folders: the outcome's name, then its second name). A list takes the
// outcome's name (names joined by ", "), followed by " and N more" for its
// second count when that is not 0, then the first count and the second
// name, in the order the text's %s and %d stand.
enum MessageTakes {
    TAKES_NOTHING,
    TAKES_NAME,
    TAKES_COUNT,
    TAKES_TWO_COUNTS,
    TAKES_TWO_NAMES,
    TAKES_THREE_COUNTS,
    TAKES_LIST_COUNT_NAME
};

struct MessageRow {
    UINT id;       // IDS_ of the text
    UINT caption;  // IDS_ of its caption; 0 for a text that is never a box
                   // of its own (an unnamed twin, an added sentence)
    UINT icon;     // MB_ICONINFORMATION, MB_ICONWARNING or MB_ICONERROR;
                   // MB_ICONQUESTION for a question
    MessageTakes takes;
    UINT unnamed;  // the twin shown instead of a named text; 0 for none
};

// The row of `id`; NULL for an ID the table does not hold.
const MessageRow* FindMessage(UINT id);
// Every row, for the tests that hold the table against the string table.
const MessageRow* MessageRows(size_t* count);

// The text an outcome shows: the name and counts filled in, the unnamed twin
// when the name is empty or the text would not fit, the added sentence when
// it fits whole. False (and "") when there is no whole text to show.
bool MessageText(const Outcome* what, char (&text)[MESSAGE_CAP]);

// Shows the outcome's message, owned by `owner`, with its caption and icon
// and an OK button. False when nothing could be shown.
bool ShowOutcome(HWND owner, const Outcome* what);

// The same for a text longer than a message alone (a job's final box with
// the names it gathered): MessageText into `cap` bytes, and the outcome's
// box showing `text` in place of its own.
bool MessageTextInto(const Outcome* what, char* text, size_t cap);
bool ShowOutcomeWith(HWND owner, const Outcome* what, const char* text);
// The outcome's box showing `text`, with `buttons` (MB_OK, MB_YESNO) beside
// its caption and icon: the button pressed, or 0 when nothing was shown.
int BoxWith(HWND owner, const Outcome* what, const char* text, UINT buttons);
// The caption of the outcome's box; false (and "") for one that has none.
bool OutcomeCaption(const Outcome* what, char* caption, size_t cap);

// A message that quotes `name` (or nothing) and takes no count.
bool ShowMessage(HWND owner, UINT id, const char* name = NULL);

// Asks the outcome's question, owned by `owner`, with Yes and No; true only
// for Yes. No when nothing could be shown.
bool AskOutcome(HWND owner, const Outcome* question);

#endif
