// The conversion dialog: the list of textures to convert, the backup path,
// adding and removing names, and the run itself.
#include <windows.h>

#include <stdlib.h>

#include "../textures/editions.h"
#include "instance.h"
#include "../resources/resource.h"
#include "../textures/backup.h"
#include "../textures/convert.h"
#include "../textures/restore.h"
#include "dialogs.h"
#include "job.h"
#include "messages.h"
#include "reporter.h"

namespace {

const char* const kDefaultTextures[] = {
    "BURB.R8",    "BURB2.R8",   "BURB3.R8", "CITY.R8",    "HIRISE.R8",
    "MEDCITY.R8", "MEDRISE.R8", "URBAN.R8", "URBBURB.R8",
};

// What one open conversion dialog holds, kept with it (DWLP_USER) from
// WM_INITDIALOG until it ends.
struct ConversionState {
    Edition* ed;
    // A run is working. Commands and closing that reach the dialog meanwhile
    // (posted, sent, or dispatched by a message box of the run) are ignored,
    // never kept for later: nothing starts a second run or closes the dialog.
    // Only Close and closing stop the run, between two textures.
    bool running;
};

// The dialog's state; NULL for the messages that come before WM_INITDIALOG.
ConversionState* StateOf(HWND dlg)
{
    return (ConversionState*)GetWindowLongPtrA(dlg, DWLP_USER);
}

// Deletes every selected entry; the others keep their order. From the end,
// so that a deletion moves no entry still to be looked at; one redraw at the
// end.
void RemoveSelected(HWND list)
{
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int i = count - 1; i >= 0; --i) {
        if (SendMessageA(list, LB_GETSEL, i, 0) > 0)
            SendMessageA(list, LB_DELETESTRING, i, 0);
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, NULL, TRUE);
}

// The folder as it is, under the edition's caption; with a warning when it
// is not there, or lies outside the simulator's folder as it is now (an
// older install's, which the user might delete as a leftover). A warning
// too long for its box gives way to the bare path.
void ShowBackupPath(HWND dlg, const Edition* ed)
{
    BackupFolderStanding standing = StandingOf(ed, ed->backupFolder);
    UINT warning = standing == BACKUP_NOT_THERE ? ed->traits->backupGoneMessage
                   : standing == BACKUP_OUTSIDE ? ed->traits->backupOutsideMessage
                                                : 0;
    if (warning == 0 || !ShowMessage(dlg, warning, ed->backupFolder))
        ShowMessage(dlg, ed->traits->backupPathMessage, ed->backupFolder);
}

}  // namespace

void ConvertListed(Edition* ed, HWND dlg)
{
    HWND list = GetDlgItem(dlg, IDC_CONVERT_LIST);
    int count = list != NULL ? (int)SendMessageA(list, LB_GETCOUNT, 0, 0) : 0;
    if (count < 0)
        count = 0;
    // The names taken once, at their full length, into one block: a pointer
    // for each, then their texts. A name that cannot be read is passed on as
    // none, and the run passes over it.
    size_t bytes = (size_t)count * sizeof(char*);
    for (int i = 0; i < count; ++i) {
        LRESULT len = SendMessageA(list, LB_GETTEXTLEN, i, 0);
        bytes += len > 0 ? (size_t)len + 1 : 1;
    }
    char** names = count > 0 ? (char**)malloc(bytes) : NULL;
    if (count > 0 && names == NULL) {
        ShowMessage(dlg, IDS_NO_MEMORY);
        return;
    }
    char* text = (char*)(names + count);
    char* end = (char*)names + bytes;
    for (int i = 0; i < count; ++i) {
        LRESULT len = SendMessageA(list, LB_GETTEXTLEN, i, 0);
        names[i] = NULL;
        // Measured again: the text must fit what was set aside for it.
        if (len < 0 || text + len + 1 > end)
            continue;
        if (SendMessageA(list, LB_GETTEXT, i, (LPARAM)text) == len) {
            names[i] = text;
            text += len + 1;
        }
    }
    // Everything but Close greyed out while the run works; Esc, Close or
    // the close box stop it between two textures.
    if (BeginJob(dlg, IDCANCEL)) {
        BoxReport box;
        Reporter rep = BoxReporter(&box, dlg, IDS_RUN_NOT_CONVERTED);
        RunConversion(ed, names, count, &rep);
        EndBoxReport(&box);
        EndJob();
    }
    SetCursor(LoadCursorA(NULL, IDC_ARROW));
    free(names);
}

void RestoreAndShow(const Edition* ed, HWND owner)
{
    // The window's controls and menu greyed out meanwhile; Esc or its close
    // box stop the restore. Nothing starts while another job works.
    if (!BeginJob(owner, 0))
        return;
    BoxReport box;
    Reporter rep = BoxReporter(&box, owner, IDS_RESTORE_NOT_COPIED);
    RestoreFlicker(ed, &rep);
    EndBoxReport(&box);
    EndJob();
}

namespace {

void OnCommand(HWND dlg, ConversionState* state, WPARAM wParam, LPARAM lParam)
{
    Edition* ed = state->ed;
    if (state->running) {
        // Close (or Esc, which the dialog manager turns into it) stops the run.
        if (LOWORD(wParam) == IDCANCEL)
            StopJob();
        return;
    }
    switch (LOWORD(wParam)) {
    case IDCANCEL: EndDialog(dlg, IDCANCEL); break;
    case IDC_CONVERT_RUN:
        state->running = true;
        ConvertListed(ed, dlg);
        state->running = false;
        break;
    case IDC_CONVERT_LIST:
        if (HIWORD(wParam) == LBN_SELCHANGE) {
            LRESULT selected = SendMessageA((HWND)lParam, LB_GETSELCOUNT, 0, 0);
            EnableWindow(GetDlgItem(dlg, IDC_REMOVE_TEXTURES), selected > 0);
        }
        break;
    case IDC_SHOW_BACKUP_PATH: ShowBackupPath(dlg, ed); break;
    case IDC_ADD_TEXTURES: OpenAddTexturesDialog(ed, dlg); break;
    case IDC_REMOVE_TEXTURES: RemoveSelected(GetDlgItem(dlg, IDC_CONVERT_LIST)); break;
    default:
        // Includes IDOK, which Enter sends while the list has the focus.
        break;
    }
}

INT_PTR CALLBACK ConversionDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        ConversionState* state = (ConversionState*)lParam;
        SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)state);
        HWND list = GetDlgItem(dlg, IDC_CONVERT_LIST);
        for (const char* name : kDefaultTextures)
            SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name);
        EstablishBackupFolder(state->ed);
        return TRUE;
    }
    case WM_COMMAND: {
        ConversionState* state = StateOf(dlg);
        if (state != NULL)
            OnCommand(dlg, state, wParam, lParam);
        return TRUE;
    }
    case WM_CLOSE: {
        // During a run it stops the run and the dialog stays; otherwise the
        // dialog manager turns it into IDCANCEL.
        ConversionState* state = StateOf(dlg);
        if (state != NULL && state->running) {
            StopJob();
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace

// One template serves both editions: its caption names FS98 either way, and
// only the record passed in decides which folders are worked on.
bool OpenConversionDialog(Edition* ed, HWND owner)
{
    if (ed == NULL)
        return false;
    // The dialog is modal: its state lives here until it ends.
    ConversionState state = { ed, false };
    return DialogBoxParamA(g_hInstance, "FS98DIALOG1", owner, ConversionDlgProc, (LPARAM)&state) !=
           -1;
}
