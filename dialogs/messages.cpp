#include "messages.h"

#include <strsafe.h>

#include <string.h>

#include "../resources/resource.h"
#include "instance.h"
#include "../textures/text.h"

namespace {

const UINT kInfo = MB_ICONINFORMATION;
const UINT kWarn = MB_ICONWARNING;
const UINT kError = MB_ICONERROR;
const UINT kQuestion = MB_ICONQUESTION;

// Each named text is followed by its unnamed twin, which has no caption of
// its own: it is shown with the named one's.
// clang-format off
#define TWIN(id) { id, 0, 0, TAKES_NOTHING, 0 }
// A twin that still gives the count its named text takes.
#define COUNTED_TWIN(id) { id, 0, 0, TAKES_COUNT, 0 }
// clang-format on

// Room for a question's list of names: twenty of the longest a name field
// holds, each with its ", ", and "and N more".
enum { LIST_TEXT_CAP = 20 * (NAME_CAP + 2) + MESSAGE_CAP };

const MessageRow kRows[] = {
    // A conversion run.
    { IDS_RUN_DONE, IDS_CAPTION_TASK_COMPLETED, kInfo, TAKES_NOTHING, 0 },
    { IDS_RUN_PARTLY, IDS_CAPTION_TASK_COMPLETED, kWarn, TAKES_TWO_COUNTS, 0 },
    { IDS_RUN_RECOVERED_ONE, 0, 0, TAKES_NOTHING, 0 },
    { IDS_RUN_RECOVERED_MANY, 0, 0, TAKES_COUNT, 0 },
    { IDS_BACKUP_FAILED, IDS_CAPTION_BACKUP_ERROR, kInfo, TAKES_NAME, IDS_BACKUP_FAILED_UNNAMED },
    TWIN(IDS_BACKUP_FAILED_UNNAMED),
    { IDS_OTHER_BACKUP, IDS_CAPTION_BACKUP_ERROR, kInfo, TAKES_NAME, IDS_OTHER_BACKUP_UNNAMED },
    TWIN(IDS_OTHER_BACKUP_UNNAMED),
    { IDS_SPELLING, IDS_CAPTION_BACKUP_ERROR, kInfo, TAKES_NAME, IDS_SPELLING_UNNAMED },
    TWIN(IDS_SPELLING_UNNAMED),
    { IDS_SPELLING_MOVED, IDS_CAPTION_BACKUP_ERROR, kInfo, TAKES_NAME, IDS_SPELLING_MOVED_UNNAMED },
    TWIN(IDS_SPELLING_MOVED_UNNAMED),
    { IDS_FILE_LINK, IDS_CAPTION_LINK_ERROR, kInfo, TAKES_NAME, IDS_FILE_LINK_UNNAMED },
    TWIN(IDS_FILE_LINK_UNNAMED),
    { IDS_NOT_OPENED, IDS_CAPTION_NOT_FOUND_ERROR, kInfo, TAKES_NAME, IDS_NOT_OPENED_UNNAMED },
    TWIN(IDS_NOT_OPENED_UNNAMED),
    { IDS_LONG_PATH, IDS_CAPTION_PATH_ERROR, kInfo, TAKES_NAME, IDS_LONG_PATH_UNNAMED },
    TWIN(IDS_LONG_PATH_UNNAMED),
    { IDS_TOO_SHORT, IDS_CAPTION_SIZE_ERROR, kInfo, TAKES_NAME, IDS_TOO_SHORT_UNNAMED },
    TWIN(IDS_TOO_SHORT_UNNAMED),
    { IDS_TOO_LONG, IDS_CAPTION_SIZE_ERROR, kInfo, TAKES_NAME, IDS_TOO_LONG_UNNAMED },
    TWIN(IDS_TOO_LONG_UNNAMED),
    { IDS_CREATE_FAILED, IDS_CAPTION_CREATE_ERROR, kInfo, TAKES_NOTHING, 0 },
    { IDS_READ_FAILED, IDS_CAPTION_ERROR, kInfo, TAKES_NOTHING, 0 },
    { IDS_WRITE_FAILED, IDS_CAPTION_WRITE_ERROR, kInfo, TAKES_NOTHING, 0 },
    { IDS_RUN_TEXTURE_LINK, IDS_CAPTION_LINK_ERROR, kInfo, TAKES_NAME,
      IDS_RUN_TEXTURE_LINK_UNNAMED },
    TWIN(IDS_RUN_TEXTURE_LINK_UNNAMED),
    { IDS_RUN_TEXTURE_HELD, IDS_CAPTION_FOLDER_ERROR, kInfo, TAKES_NAME,
      IDS_RUN_TEXTURE_HELD_UNNAMED },
    TWIN(IDS_RUN_TEXTURE_HELD_UNNAMED),
    { IDS_RUN_BACKUP_LINK, IDS_CAPTION_LINK_ERROR, kInfo, TAKES_NAME, IDS_RUN_BACKUP_LINK_UNNAMED },
    TWIN(IDS_RUN_BACKUP_LINK_UNNAMED),
    { IDS_RUN_BACKUP_HELD, IDS_CAPTION_FOLDER_ERROR, kInfo, TAKES_NAME,
      IDS_RUN_BACKUP_HELD_UNNAMED },
    TWIN(IDS_RUN_BACKUP_HELD_UNNAMED),

    // A restore.
    { IDS_RESTORE_DONE, IDS_CAPTION_RESTORE, kInfo, TAKES_NOTHING, 0 },
    { IDS_RESTORE_PARTLY, IDS_CAPTION_RESTORE, kWarn, TAKES_TWO_COUNTS, 0 },
    { IDS_RESTORE_NOTHING_KEPT, IDS_CAPTION_NO_FILES, kError, TAKES_NOTHING, 0 },
    { IDS_RESTORE_NOT_SEARCHED, IDS_CAPTION_RESTORE, kError, TAKES_NOTHING, 0 },
    { IDS_RESTORE_CHANGED, IDS_CAPTION_RESTORE, kError, TAKES_NAME, IDS_RESTORE_CHANGED_UNNAMED },
    TWIN(IDS_RESTORE_CHANGED_UNNAMED),
    { IDS_RESTORE_NOT_OPENED, IDS_CAPTION_RESTORE, kError, TAKES_NAME,
      IDS_RESTORE_NOT_OPENED_UNNAMED },
    TWIN(IDS_RESTORE_NOT_OPENED_UNNAMED),
    { IDS_RESTORE_FILE_LINK, IDS_CAPTION_RESTORE, kError, TAKES_NAME,
      IDS_RESTORE_FILE_LINK_UNNAMED },
    TWIN(IDS_RESTORE_FILE_LINK_UNNAMED),
    { IDS_RESTORE_FOLDER, IDS_CAPTION_RESTORE, kError, TAKES_NAME, IDS_RESTORE_FOLDER_UNNAMED },
    TWIN(IDS_RESTORE_FOLDER_UNNAMED),
    { IDS_RESTORE_TEXTURE_LINK, IDS_CAPTION_LINK_ERROR, kError, TAKES_NAME,
      IDS_RESTORE_TEXTURE_LINK_UNNAMED },
    TWIN(IDS_RESTORE_TEXTURE_LINK_UNNAMED),
    { IDS_RESTORE_TEXTURE_HELD, IDS_CAPTION_FOLDER_ERROR, kError, TAKES_NAME,
      IDS_RESTORE_TEXTURE_HELD_UNNAMED },
    TWIN(IDS_RESTORE_TEXTURE_HELD_UNNAMED),
    { IDS_RESTORE_BACKUP_LINK, IDS_CAPTION_LINK_ERROR, kError, TAKES_NAME,
      IDS_RESTORE_BACKUP_LINK_UNNAMED },
    TWIN(IDS_RESTORE_BACKUP_LINK_UNNAMED),
    { IDS_RESTORE_BACKUP_HELD, IDS_CAPTION_FOLDER_ERROR, kError, TAKES_NAME,
      IDS_RESTORE_BACKUP_HELD_UNNAMED },
    TWIN(IDS_RESTORE_BACKUP_HELD_UNNAMED),

    // A stored backup folder that is not there: the refusal, or first the
    // question offering the default folder of the install as it is now.
    { IDS_RUN_BACKUP_GONE, IDS_CAPTION_FOLDER_ERROR, kError, TAKES_NAME,
      IDS_RUN_BACKUP_GONE_UNNAMED },
    TWIN(IDS_RUN_BACKUP_GONE_UNNAMED),
    { IDS_RUN_USE_DEFAULT, IDS_CAPTION_BACKUP_FOLDER, kQuestion, TAKES_TWO_NAMES,
      IDS_RUN_USE_DEFAULT_UNNAMED },
    TWIN(IDS_RUN_USE_DEFAULT_UNNAMED),
    { IDS_RUN_START_AFRESH, IDS_CAPTION_BACKUP_FOLDER, kQuestion, TAKES_TWO_NAMES,
      IDS_RUN_START_AFRESH_UNNAMED },
    TWIN(IDS_RUN_START_AFRESH_UNNAMED),
    { IDS_RESTORE_BACKUP_GONE, IDS_CAPTION_FOLDER_ERROR, kError, TAKES_NAME,
      IDS_RESTORE_BACKUP_GONE_UNNAMED },
    TWIN(IDS_RESTORE_BACKUP_GONE_UNNAMED),
    { IDS_RESTORE_USE_DEFAULT, IDS_CAPTION_BACKUP_FOLDER, kQuestion, TAKES_TWO_NAMES,
      IDS_RESTORE_USE_DEFAULT_UNNAMED },
    TWIN(IDS_RESTORE_USE_DEFAULT_UNNAMED),

    // The dialogs' own. The backup path's box shows the folder as it is,
    // empty or not: it has no twin.
    { IDS_LONG_NAME, IDS_CAPTION_NAME_ERROR, kInfo, TAKES_NAME, IDS_LONG_NAME_UNNAMED },
    TWIN(IDS_LONG_NAME_UNNAMED),
    { IDS_NO_MEMORY, IDS_CAPTION_ERROR, kInfo, TAKES_NOTHING, 0 },
    { IDS_TEXTURE_PATH_LONG, IDS_CAPTION_PATH_ERROR, kInfo, TAKES_NOTHING, 0 },
    { IDS_BACKUP_PATH_FS98, IDS_CAPTION_BACKUP_PATH_FS98, kInfo, TAKES_NAME, 0 },
    { IDS_BACKUP_PATH_FS95, IDS_CAPTION_BACKUP_PATH_FS95, kInfo, TAKES_NAME, 0 },
    // The same with a warning after the path; the plain box stands in for
    // one that does not fit.
    { IDS_BACKUP_PATH_GONE_FS98, IDS_CAPTION_BACKUP_PATH_FS98, kWarn, TAKES_NAME, 0 },
    { IDS_BACKUP_PATH_GONE_FS95, IDS_CAPTION_BACKUP_PATH_FS95, kWarn, TAKES_NAME, 0 },
    { IDS_BACKUP_PATH_OUTSIDE_FS98, IDS_CAPTION_BACKUP_PATH_FS98, kWarn, TAKES_NAME, 0 },
    { IDS_BACKUP_PATH_OUTSIDE_FS95, IDS_CAPTION_BACKUP_PATH_FS95, kWarn, TAKES_NAME, 0 },

    // A long job stopped between two files.
    { IDS_RUN_STOPPED, IDS_CAPTION_TASK_STOPPED, kWarn, TAKES_THREE_COUNTS, 0 },
    { IDS_RESTORE_STOPPED, IDS_CAPTION_TASK_STOPPED, kWarn, TAKES_THREE_COUNTS, 0 },
    // A job's final box: its count, what it gathered. A run that converted
    // nothing ends with a warning of its own, not "Task Completed"; the
    // sentences naming what was not done quote their list of names whole
    // (no twin) and are only ever added to a final box.
    { IDS_RUN_NONE, IDS_CAPTION_NOTHING_CONVERTED, kWarn, TAKES_COUNT, 0 },
    { IDS_RUN_NOT_CONVERTED, 0, 0, TAKES_NAME, 0 },
    { IDS_RESTORE_DONE_ONE, IDS_CAPTION_RESTORE, kInfo, TAKES_NOTHING, 0 },
    { IDS_RESTORE_DONE_MANY, IDS_CAPTION_RESTORE, kInfo, TAKES_COUNT, 0 },
    { IDS_RESTORE_NOT_COPIED, 0, 0, TAKES_NAME, 0 },
    { IDS_GATHERED_MORE, 0, 0, TAKES_COUNT, 0 },
    { IDS_GATHERED_SHOW_ALL, 0, 0, TAKES_NOTHING, 0 },
    // A restore that left files changed since they were converted: their
    // count, of how many, and (for the second) those that could not be
    // copied back besides.
    { IDS_RESTORE_KEPT_CHANGED, IDS_CAPTION_RESTORE, kWarn, TAKES_TWO_COUNTS, 0 },
    { IDS_RESTORE_KEPT_BOTH, IDS_CAPTION_RESTORE, kWarn, TAKES_THREE_COUNTS, 0 },

    // Textures replaced since they were converted: the question, its twin
    // naming none (it still takes the count), and its folder's refusal.
    { IDS_KEEP_EARLIER, IDS_CAPTION_REPLACED, kQuestion, TAKES_LIST_COUNT_NAME,
      IDS_KEEP_EARLIER_UNNAMED },
    COUNTED_TWIN(IDS_KEEP_EARLIER_UNNAMED),
    { IDS_EARLIER_FOLDER_FAILED, IDS_CAPTION_FOLDER_ERROR, kInfo, TAKES_NAME,
      IDS_EARLIER_FOLDER_FAILED_UNNAMED },
    TWIN(IDS_EARLIER_FOLDER_FAILED_UNNAMED),
};

#undef TWIN
#undef COUNTED_TWIN

// The whole text of `id` into dst. LoadStringA cuts a text that does not
// fit without a word, so one that fills the field is refused as well.
bool LoadWhole(UINT id, char* dst, size_t cap)
{
    HINSTANCE module = g_hInstance != NULL ? g_hInstance : GetModuleHandleA(NULL);
    int got = LoadStringA(module, id, dst, (int)cap);
    if (got <= 0 || (size_t)got + 1 >= cap) {
        dst[0] = '\0';
        return false;
    }
    return true;
}

// `format` with its %s, in order, replaced by `names` and its %d by
// `count` (written as FillCounts writes it); "%%" is "%". Any other
// conversion, or one more than there is, is refused, as is a text that
// does not fit: dst then holds "".
bool FillNamesAndCount(char* dst, size_t cap, const char* format, const char* const* names,
                       int nameCount, int count)
{
    dst[0] = '\0';
    size_t used = 0;
    int named = 0;
    bool counted = false;
    const char* piece = format;
    for (;;) {
        // The text up to the next %s, its one %d (if any) filled in.
        const char* at = piece;
        bool takesCount = false;
        while (*at != '\0' && !(at[0] == '%' && at[1] == 's')) {
            takesCount = takesCount || (at[0] == '%' && at[1] == 'd');
            at += at[0] == '%' && at[1] != '\0' ? 2 : 1;
        }
        char part[MESSAGE_CAP];
        size_t len = (size_t)(at - piece);
        if (len >= sizeof part)
            return false;
        memcpy(part, piece, len);
        part[len] = '\0';
        int counts[1] = { count };
        if ((takesCount && counted) ||
            !FillCounts(dst + used, cap - used, part, counts, takesCount ? 1 : 0)) {
            dst[0] = '\0';
            return false;
        }
        counted = counted || takesCount;
        used += strlen(dst + used);
        if (*at == '\0')
            return true;
        if (named >= nameCount || !JoinText(dst + used, cap - used, names[named], NULL, NULL)) {
            dst[0] = '\0';
            return false;
        }
        used += strlen(dst + used);
        ++named;
        piece = at + 2;
    }
}

// The row's text with what it takes filled in; false (and "") when it is
// missing or would not fit whole. A text that takes nothing is copied, never
// formatted.
bool FormatRow(const MessageRow* row, const char* name, const int* counts, char* dst, size_t cap,
               const char* second = NULL)
{
    char format[MESSAGE_CAP];
    dst[0] = '\0';
    if (!LoadWhole(row->id, format, sizeof format))
        return false;
    HRESULT hr = S_OK;
    switch (row->takes) {
    case TAKES_NOTHING: return CopyText(dst, cap, format);
    case TAKES_NAME: hr = StringCchPrintfA(dst, cap, format, name != NULL ? name : ""); break;
    case TAKES_COUNT:
    case TAKES_TWO_COUNTS:
        // Written with their thousands separators: "2,014 files".
        return FillCounts(dst, cap, format, counts, row->takes == TAKES_COUNT ? 1 : 2);
    case TAKES_THREE_COUNTS: return FillCounts(dst, cap, format, counts, 3);
    case TAKES_TWO_NAMES:
        hr = StringCchPrintfA(dst, cap, format, name != NULL ? name : "",
                              second != NULL ? second : "");
        break;
    case TAKES_LIST_COUNT_NAME: {
        char list[LIST_TEXT_CAP];
        const MessageRow* more = FindMessage(IDS_GATHERED_MORE);
        size_t used = 0;
        if (!CopyText(list, sizeof list, name != NULL ? name : ""))
            return false;
        used = strlen(list);
        if (counts[1] > 0 &&
            (more == NULL || !FormatRow(more, NULL, counts + 1, list + used, sizeof list - used)))
            return false;
        const char* names[2] = { list, second != NULL ? second : "" };
        return FillNamesAndCount(dst, cap, format, names, 2, counts[0]);
    }
    }
    if (FAILED(hr)) {
        dst[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

const MessageRow* FindMessage(UINT id)
{
    for (const MessageRow& row : kRows)
        if (row.id == id)
            return &row;
    return NULL;
}

const MessageRow* MessageRows(size_t* count)
{
    *count = ARRAYSIZE(kRows);
    return kRows;
}

bool MessageText(const Outcome* what, char (&text)[MESSAGE_CAP])
{
    return MessageTextInto(what, text, sizeof text);
}

bool MessageTextInto(const Outcome* what, char* text, size_t cap)
{
    if (text == NULL || cap == 0)
        return false;
    text[0] = '\0';
    const MessageRow* row = what != NULL ? FindMessage(what->message) : NULL;
    if (row == NULL)
        return false;
    // A twin stands in for a name that is not there or does not fit.
    bool two = row->takes == TAKES_TWO_NAMES || row->takes == TAKES_LIST_COUNT_NAME;
    bool quotes = (row->takes == TAKES_NAME || two) && row->unnamed != 0;
    bool named = what->name != NULL && what->name[0] != '\0' &&
                 (!two || (what->secondName != NULL && what->secondName[0] != '\0'));
    bool made = (!quotes || named) &&
                FormatRow(row, what->name, what->counts, text, cap, two ? what->secondName : NULL);
    if (!made && quotes) {
        const MessageRow* twin = FindMessage(row->unnamed);
        made = twin != NULL && FormatRow(twin, NULL, what->counts, text, cap);
    }
    if (!made)
        return false;
    const MessageRow* sentence = what->sentence != 0 ? FindMessage(what->sentence) : NULL;
    if (sentence != NULL) {
        // Added whole or not at all: a refused join leaves the text as it was.
        char piece[MESSAGE_CAP];
        int count[OUTCOME_COUNTS] = { what->sentenceCount, 0, 0 };
        size_t used = strlen(text);
        if (FormatRow(sentence, NULL, count, piece, sizeof piece))
            JoinText(text + used, cap - used, piece, NULL, NULL);
    }
    return true;
}

bool ShowOutcome(HWND owner, const Outcome* what)
{
    char text[MESSAGE_CAP];
    return MessageText(what, text) && ShowOutcomeWith(owner, what, text);
}

bool ShowOutcomeWith(HWND owner, const Outcome* what, const char* text)
{
    return BoxWith(owner, what, text, MB_OK) != 0;
}

int BoxWith(HWND owner, const Outcome* what, const char* text, UINT buttons)
{
    char caption[128];
    if (text == NULL || !OutcomeCaption(what, caption, sizeof caption))
        return 0;
    return MessageBoxA(owner, text, caption, buttons | FindMessage(what->message)->icon);
}

bool OutcomeCaption(const Outcome* what, char* caption, size_t cap)
{
    const MessageRow* row = what != NULL ? FindMessage(what->message) : NULL;
    if (cap > 0)
        caption[0] = '\0';
    return row != NULL && row->caption != 0 && LoadWhole(row->caption, caption, cap);
}

bool ShowMessage(HWND owner, UINT id, const char* name)
{
    Outcome what = NamedOutcome(id, name, OUTCOME_FILE);
    return ShowOutcome(owner, &what);
}

bool AskOutcome(HWND owner, const Outcome* question)
{
    const MessageRow* row = question != NULL ? FindMessage(question->message) : NULL;
    char caption[128];
    // Room for a question naming a list of names as well; any other fits
    // a message's own room, or shows its twin.
    char text[MESSAGE_CAP + LIST_TEXT_CAP];
    size_t cap = row != NULL && row->takes == TAKES_LIST_COUNT_NAME ? sizeof text
                                                                    : (size_t)MESSAGE_CAP;
    if (row == NULL || row->caption == 0 || !LoadWhole(row->caption, caption, sizeof caption) ||
        !MessageTextInto(question, text, cap))
        return false;
    return MessageBoxA(owner, text, caption, MB_YESNO | row->icon) == IDYES;
}
