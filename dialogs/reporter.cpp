#include "reporter.h"

#include <stdlib.h>
#include <string.h>

#include "../resources/resource.h"
#include "../textures/text.h"
#include "job.h"
#include "messages.h"

namespace {

// Room for the list of names with "and N more", and for the sentence that
// quotes it.
enum {
    LIST_CAP = LISTED_FAILURES * (NAME_CAP + 1) + MESSAGE_CAP,
    SENTENCE_CAP = LIST_CAP + MESSAGE_CAP
};

// The final box; when it cannot name every name kept, it asks whether to
// show the whole list, and Yes opens it under the box's caption.
void ShowFinal(BoxReport* box, const Outcome* end)
{
    char text[FINAL_CAP];
    int named = 0;
    if (!FinalText(&box->gathered, box->notDone, end, text, sizeof text, &named))
        return;
    const Gathered* g = &box->gathered;
    size_t used = strlen(text);
    char question[MESSAGE_CAP];
    Outcome ask = PlainOutcome(IDS_GATHERED_SHOW_ALL, OUTCOME_END);
    bool offer = g->failures > SHOWN_FAILURES && KeptNames(g) > named &&
                 MessageText(&ask, question) &&
                 JoinText(text + used, sizeof text - used, question, NULL, NULL);
    if (!offer) {
        ShowOutcomeWith(box->owner, end, text);
        return;
    }
    char caption[128];
    if (BoxWith(box->owner, end, text, MB_YESNO) == IDYES &&
        OutcomeCaption(end, caption, sizeof caption))
        OpenNameListDialog(box->owner, g, caption);
}

void ShowBox(void* ctx, const Outcome* what)
{
    BoxReport* box = (BoxReport*)ctx;
    if (what == NULL)
        return;
    if (what->kind != OUTCOME_FILE && what->kind != OUTCOME_LISTED)
        PutBackJobTitle();
    if (what->kind == OUTCOME_FILE) {
        if (GatherFailure(&box->gathered, what->name))
            ShowOutcome(box->owner, what);
        return;
    }
    if (what->kind == OUTCOME_LISTED) {
        // Named by a question already: only the final box names it again.
        GatherFailure(&box->gathered, what->name);
        ++box->gathered.unboxed;
        return;
    }
    if (what->kind == OUTCOME_END) {
        ShowFinal(box, what);
        // The next job starts afresh.
        ReleaseGathered(&box->gathered);
        return;
    }
    ShowOutcome(box->owner, what);
}

void ShowStep(void* ctx, int entry, bool converted)
{
    BoxReport* box = (BoxReport*)ctx;
    HWND wnd = box->owner;
    ShowRunStep(wnd, entry, converted, &box->ticked);
    // After each entry, and at once after the first.
    if (entry >= 0)
        KeepWindowPainted(wnd, entry == 0);
}

// A question in a box of its own, Yes or No.
bool AskBox(void* ctx, const Outcome* question)
{
    PutBackJobTitle();
    return AskOutcome(((BoxReport*)ctx)->owner, question);
}

// The first `listed` names joined by ", ", then "and N more" for the
// failures past them; false when that does not fit.
bool ListNames(const Gathered* g, int listed, char* list, size_t cap)
{
    list[0] = '\0';
    size_t used = 0;
    for (int i = 0; i < listed; ++i) {
        if (!JoinText(list + used, cap - used, i > 0 ? ", " : NULL, g->names[i], NULL))
            return false;
        used += strlen(list + used);
    }
    int more = g->failures - listed;
    if (more <= 0)
        return true;
    Outcome tail = CountOutcome(IDS_GATHERED_MORE, more, 0, OUTCOME_END);
    return MessageTextInto(&tail, list + used, cap - used);
}

}  // namespace

Reporter BoxReporter(BoxReport* box, HWND owner, UINT notDone)
{
    memset(box, 0, sizeof *box);
    box->owner = owner;
    box->notDone = notDone;
    Reporter r = { (void*)box, ShowBox, ShowStep, JobProgress, AskBox };
    return r;
}

void EndBoxReport(BoxReport* box)
{
    ReleaseGathered(&box->gathered);
}

bool GatherFailure(Gathered* g, const char* name)
{
    ++g->failures;
    // A name too long for a name field is counted, not listed: its own box,
    // if it had one, showed it whole, and a list never cuts one.
    if (name == NULL || name[0] == '\0' || strlen(name) >= NAME_CAP)
        return g->failures <= SHOWN_FAILURES;
    if (g->listed < LISTED_FAILURES) {
        if (CopyText(g->names[g->listed], sizeof g->names[g->listed], name))
            ++g->listed;
        return g->failures <= SHOWN_FAILURES;
    }
    // The rest go into one block, taken once for the job. Without it they
    // are counted only, as before there was a list to show them in.
    if (g->kept == NULL && g->keptUsed == 0) {
        g->kept = (char*)malloc(KEPT_NAMES_CAP);
        // Tried once: a job that could not have it does not ask again.
        g->keptUsed = g->kept == NULL ? KEPT_NAMES_CAP : 0;
    }
    if (g->kept != NULL && CopyText(g->kept + g->keptUsed, KEPT_NAMES_CAP - g->keptUsed, name)) {
        g->keptUsed += strlen(name) + 1;
        ++g->keptCount;
    }
    return g->failures <= SHOWN_FAILURES;
}

int KeptNames(const Gathered* g)
{
    return g->listed + g->keptCount;
}

void ReleaseGathered(Gathered* g)
{
    free(g->kept);
    memset(g, 0, sizeof *g);
}

bool FinalText(const Gathered* g, UINT notDone, const Outcome* end, char* text, size_t cap,
               int* named)
{
    if (named != NULL)
        *named = 0;
    if (!MessageTextInto(end, text, cap))
        return false;
    if (g == NULL || (g->failures <= SHOWN_FAILURES && g->unboxed == 0))
        return true;
    size_t used = strlen(text);
    char list[LIST_CAP];
    char sentence[SENTENCE_CAP];
    // Fewer names, down to none, until the sentence fits whole.
    for (int listed = g->listed; listed > 0; --listed) {
        Outcome names = NamedOutcome(notDone, list, OUTCOME_END);
        if (ListNames(g, listed, list, sizeof list) &&
            MessageTextInto(&names, sentence, sizeof sentence) &&
            JoinText(text + used, cap - used, sentence, NULL, NULL)) {
            if (named != NULL)
                *named = listed;
            return true;
        }
    }
    text[used] = '\0';
    return true;
}

void ShowRunStep(HWND wnd, int entry, bool converted, bool* ticked)
{
    if (entry < 0 || !converted)
        SetCursor(LoadCursorA(NULL, IDC_WAIT));
    // Shown once: again for every texture it would cost a call to the
    // window system each, a good part of a short run's time under Wine.
    if (entry >= 0 && converted && !*ticked) {
        HWND tick = GetDlgItem(wnd, IDC_TICK);
        if (tick != NULL)
            ShowWindow(tick, SW_SHOW);
        *ticked = true;
    }
}
