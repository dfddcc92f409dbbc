// The whole list of names a job left, for a final box that could not name
// them all: read-only, in the order they were reported, and copied as text.
#include <windows.h>

#include <string.h>

#include <strsafe.h>

#include "../resources/resource.h"
#include "instance.h"
#include "reporter.h"

namespace {

// What the dialog is opened with (its lParam): the names and the caption.
struct NameListing {
    const Gathered* gathered;
    const char* caption;
};

void FillList(HWND list, const Gathered* g)
{
    // One redraw, and the room taken at once: a job may leave thousands.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_INITSTORAGE, (WPARAM)KeptNames(g),
                 (LPARAM)g->listed * NAME_CAP + g->keptUsed);
    for (int i = 0; i < g->listed; ++i)
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)g->names[i]);
    const char* at = g->kept;
    for (int i = 0; at != NULL && i < g->keptCount; ++i) {
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)at);
        at += strlen(at) + 1;
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, NULL, TRUE);
}

// Is entry `i` among those copied: the selected ones, or every one when
// none is selected?
bool Copied(HWND list, int i, bool all)
{
    return all || SendMessageA(list, LB_GETSEL, i, 0) > 0;
}

// The names copied, one a line, into a block for the clipboard: measured
// first, then read each into what is left of it, refused (NULL) when an
// entry no longer fits what was measured.
HGLOBAL NamesAsText(HWND list)
{
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    bool all = SendMessageA(list, LB_GETSELCOUNT, 0, 0) <= 0;
    size_t bytes = 1;
    for (int i = 0; i < count; ++i) {
        LRESULT len = SendMessageA(list, LB_GETTEXTLEN, i, 0);
        if (Copied(list, i, all) && len > 0)
            bytes += (size_t)len + 2;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    char* text = block != NULL ? (char*)GlobalLock(block) : NULL;
    if (text == NULL) {
        if (block != NULL)
            GlobalFree(block);
        return NULL;
    }
    size_t used = 0;
    bool whole = true;
    text[0] = '\0';
    for (int i = 0; whole && i < count; ++i) {
        LRESULT len = SendMessageA(list, LB_GETTEXTLEN, i, 0);
        if (!Copied(list, i, all) || len <= 0)
            continue;
        // The name and its line end, with room for the terminator.
        whole = (size_t)len + 3 <= bytes - used &&
                SendMessageA(list, LB_GETTEXT, i, (LPARAM)(text + used)) == len &&
                SUCCEEDED(StringCchCopyA(text + used + len, bytes - used - len, "\r\n"));
        used += (size_t)len + 2;
    }
    GlobalUnlock(block);
    if (!whole) {
        GlobalFree(block);
        return NULL;
    }
    return block;
}

void CopyNames(HWND dlg)
{
    HGLOBAL block = NamesAsText(GetDlgItem(dlg, IDC_NAME_LIST));
    if (block == NULL)
        return;
    // The clipboard owns the block once it took it.
    bool taken = false;
    if (OpenClipboard(dlg)) {
        taken = EmptyClipboard() && SetClipboardData(CF_TEXT, block) != NULL;
        CloseClipboard();
    }
    if (!taken)
        GlobalFree(block);
}

INT_PTR CALLBACK NameListDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        const NameListing* listing = (const NameListing*)lParam;
        SetWindowTextA(dlg, listing->caption);
        FillList(GetDlgItem(dlg, IDC_NAME_LIST), listing->gathered);
        return TRUE;  // the focus on the list, the first that takes it
    }
    case WM_VKEYTOITEM:
        // The list hands its keys here first (LBS_WANTKEYBOARDINPUT):
        // Ctrl+A and Ctrl+C, which a list box has no keys for, are taken
        // (-2); every other key does what it does in a list (-1).
        if (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
            if (LOWORD(wParam) == 'A') {
                SendMessageA((HWND)lParam, LB_SETSEL, TRUE, -1);
                return -2;
            }
            if (LOWORD(wParam) == 'C') {
                CopyNames(dlg);
                return -2;
            }
        }
        return -1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_NAME_COPY: CopyNames(dlg); break;
        case IDOK:
        case IDCANCEL: EndDialog(dlg, LOWORD(wParam)); break;
        default: break;
        }
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

bool OpenNameListDialog(HWND owner, const Gathered* g, const char* caption)
{
    if (g == NULL || caption == NULL)
        return false;
    NameListing listing = { g, caption };
    HINSTANCE module = g_hInstance != NULL ? g_hInstance : GetModuleHandleA(NULL);
    return DialogBoxParamA(module, "NAMELIST", owner, NameListDlgProc, (LPARAM)&listing) != -1;
}
