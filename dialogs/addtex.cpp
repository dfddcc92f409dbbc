// The add-textures dialog: R8 files of the simulator's texture folder, picked
// and added to the conversion list.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include <strsafe.h>

#include <algorithm>

#include "../textures/editions.h"
#include "instance.h"
#include "../resources/resource.h"
#include "../textures/text.h"
#include "dialogs.h"
#include "messages.h"

namespace {

// Posted from WM_INITDIALOG so that the report appears over the dialog.
const UINT WM_APP_PATH_TOO_LONG = WM_APP + 1;

// Ctrl+A selects every name of the list, wherever the dialog's focus is
// (it opens on Accept): a list box has no key for that, and the list's
// style does not hand its keys to the dialog. Every key pressed in a dialog
// passes the thread's message filter before the dialog's modal loop acts on
// it, so the filter is the one place that sees it, whichever system runs
// the loop. It is set while the dialog is open.
HWND g_pickDialog = NULL;
HHOOK g_keyFilter = NULL;

LRESULT CALLBACK SelectAllFilter(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* m = (const MSG*)lParam;
    if (code == MSGF_DIALOGBOX && m != NULL && g_pickDialog != NULL &&
        (m->hwnd == g_pickDialog || IsChild(g_pickDialog, m->hwnd)) && m->message == WM_KEYDOWN &&
        m->wParam == 'A' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        SendMessageA(GetDlgItem(g_pickDialog, IDC_ADD_LIST), LB_SETSEL, TRUE, -1);
        return TRUE;  // taken: the list does not look for a name starting with it
    }
    return CallNextHookEx(g_keyFilter, code, wParam, lParam);
}

// Fills the list with the R8 files of the texture folder. False when the
// pattern does not fit its field: the list then stays empty.
bool ListTextures(HWND dlg, const Edition* ed)
{
    char folder[FOLDER_CAP];
    char pattern[FOLDER_CAP];
    if (!TextureFolder(ed, folder) || !JoinText(pattern, sizeof pattern, folder, "\\*.r8", NULL))
        return false;
    // The listing makes the pattern's folder the current one; put the old
    // one back so that nothing else sees the change (and the folder is not
    // held open).
    char cwd[MAX_PATH];
    DWORD got = GetCurrentDirectoryA(ARRAYSIZE(cwd), cwd);
    bool restore = got > 0 && got < ARRAYSIZE(cwd);
    // DlgDirList writes into the pattern: it must be this writable copy. A
    // missing folder simply leaves the list empty.
    DlgDirListA(dlg, pattern, IDC_ADD_LIST, 0, DDL_READONLY);
    if (restore)
        SetCurrentDirectoryA(cwd);
    return true;
}

// Entry `index` of `list` whole into `dst`, which holds `cap` bytes; false
// (and "") for an entry that does not fit with its terminator, or one that
// changed while it was read. Every entry read goes through here, each with
// its own field's size.
bool ReadEntry(HWND list, int index, char* dst, size_t cap)
{
    dst[0] = '\0';
    LRESULT len = SendMessageA(list, LB_GETTEXTLEN, index, 0);
    if (len < 0 || (size_t)len >= cap ||
        SendMessageA(list, LB_GETTEXT, index, (LPARAM)dst) != len) {
        dst[0] = '\0';
        return false;
    }
    return true;
}

// The entry quoted at its full length in the report, when it fits the
// report's field.
void ReportLongEntry(HWND dlg, HWND list, int index)
{
    char name[MESSAGE_CAP];
    ReadEntry(list, index, name, sizeof name);
    ShowMessage(dlg, IDS_LONG_NAME, name);
}

// A name of the conversion list or a picked one, upper-cased.
struct NameEntry {
    char name[NAME_CAP];
    bool listed;  // already on the conversion list
};

// By name, and for one name a listed entry first. Equal names are the same
// bytes once upper-cased, so which picked one stands for them is all one.
bool NameBefore(const NameEntry& a, const NameEntry& b)
{
    int c = strcmp(a.name, b.name);
    return c != 0 ? c < 0 : a.listed > b.listed;
}

// Entry `index` of `list` upper-cased into `name`; false for a name longer
// than the field (or one that changed while it was read).
bool ReadUpperName(HWND list, int index, char (&name)[NAME_CAP])
{
    if (!ReadEntry(list, index, name, sizeof name))
        return false;
    CharUpperA(name);
    return true;
}

// Adds the picked names, upper-cased, to the conversion list of the dialog
// that owns this one, each only when the list does not hold it yet: names
// are compared upper-cased, as the system compares file names, so that every
// count of a run is a count of distinct files. A name too long for the
// 32-byte name field is reported and left out, never cut, since a cut name
// would convert some other file.
void AddPicked(HWND dlg)
{
    HWND list = GetDlgItem(dlg, IDC_ADD_LIST);
    HWND target = GetDlgItem(GetWindow(dlg, GW_OWNER), IDC_CONVERT_LIST);
    int picked = (int)SendMessageA(list, LB_GETSELCOUNT, 0, 0);
    if (picked <= 0)
        return;
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    int listed = (int)SendMessageA(target, LB_GETCOUNT, 0, 0);
    if (listed < 0)
        listed = 0;
    // The listed and the picked names sorted together: one pass then finds
    // every duplicate. Asking the list for each name (LB_FINDSTRINGEXACT)
    // compares it with every entry and takes seconds over a few thousand.
    NameEntry* names = (NameEntry*)malloc(((size_t)listed + (size_t)picked) * sizeof(NameEntry));
    int used = 0;
    for (int i = 0; names != NULL && i < listed; ++i) {
        // A listed name too long for the field equals no picked name.
        if (ReadUpperName(target, i, names[used].name)) {
            names[used].listed = true;
            ++used;
        }
    }
    // One redraw for the whole batch: a list redrawn for every added name
    // takes seconds over a few thousand names. The room is taken at once too.
    SendMessageA(target, WM_SETREDRAW, FALSE, 0);
    SendMessageA(target, LB_INITSTORAGE, picked, (LPARAM)picked * NAME_CAP);
    for (int i = 0; i < count; ++i) {
        if (SendMessageA(list, LB_GETSEL, i, 0) <= 0)
            continue;
        char name[NAME_CAP];
        if (!ReadUpperName(list, i, name)) {
            if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= (LRESULT)sizeof name)
                ReportLongEntry(dlg, list, i);
            continue;
        }
        if (names == NULL) {
            // No room to sort in: the list's own search, without regard to case.
            if (SendMessageA(target, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name) == LB_ERR)
                SendMessageA(target, LB_ADDSTRING, 0, (LPARAM)name);
        } else if (used < listed + picked) {
            CopyText(names[used].name, sizeof names[used].name, name);
            names[used].listed = false;
            ++used;
        }
    }
    if (names != NULL) {
        std::sort(names, names + used, NameBefore);
        for (int i = 0; i < used; ++i) {
            // The first of each run of equal names stands for the run.
            bool first = i == 0 || strcmp(names[i].name, names[i - 1].name) != 0;
            if (first && !names[i].listed)
                SendMessageA(target, LB_ADDSTRING, 0, (LPARAM)names[i].name);
        }
        free(names);
    }
    SendMessageA(target, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(target, NULL, TRUE);
}

INT_PTR CALLBACK AddTexturesDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        if (!ListTextures(dlg, (const Edition*)lParam))
            PostMessageA(dlg, WM_APP_PATH_TOO_LONG, 0, 0);
        // Without the filter the dialog works as before, only without Ctrl+A.
        g_pickDialog = dlg;
        g_keyFilter = SetWindowsHookExA(WH_MSGFILTER, SelectAllFilter, NULL, GetCurrentThreadId());
        return TRUE;
    case WM_DESTROY:
        if (g_keyFilter != NULL)
            UnhookWindowsHookEx(g_keyFilter);
        g_keyFilter = NULL;
        g_pickDialog = NULL;
        return FALSE;
    case WM_APP_PATH_TOO_LONG:
        // The modal loop shows the dialog only once its queue is empty.
        if (!IsWindowVisible(dlg))
            ShowWindow(dlg, SW_SHOWNORMAL);
        ShowMessage(dlg, IDS_TEXTURE_PATH_LONG);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            AddPicked(dlg);
            EndDialog(dlg, IDOK);
            break;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); break;
        default: break;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

bool OpenAddTexturesDialog(Edition* ed, HWND convDlg)
{
    if (ed == NULL)
        return false;
    return DialogBoxParamA(g_hInstance, "ADDTEXTURE", convDlg, AddTexturesDlgProc, (LPARAM)ed) !=
           -1;
}
