// The information dialogs: Paths, About and the conditions of use. They
// change nothing, and each closes only through its OK button.
#include <windows.h>

#include <strsafe.h>

#include "../textures/editions.h"
#include "instance.h"
#include "../resources/resource.h"
#include "dialogs.h"

namespace {

// The conditions of use, one line each. The text must fit control 789
// line for line, so no line is longer than the control is wide.
const char* const kConditionLines[] = {
    "",
    "*  MAY NOT BE sold.",
    "*  MAY NOT BE offered for download by any service that",
    "   charges download fees.",
    "*  MAY NOT BE distributed through bulletin board systems",
    "   (BBSs) owned or operated by a firm that sells computer",
    "   hardware or software.",
    "*  MAY NOT BE included in any service or collection for",
    "   which money is charged.",
    "*  MAY NOT BE distributed commercially under any pretext,",
    "   including on disks and CD-ROMs given away with",
    "   magazines or books.",
    "*  MAY NOT BE included in any printed or electronic storage",
    "   form or package that is sold, such as books, disks or",
    "   CD-ROMs, nor redistributed by anyone who charges for the",
    "   materials used, for handling or for any other part of the",
    "   distribution.",
    "*  MAY NOT BE disassembled, decompiled or otherwise reverse",
    "   engineered.",
    "The program may be uploaded to bulletin boards and passed on",
    "free of charge, as long as the executable STEDLITE.EXE is",
    "passed on unchanged.",
    "",
    "Thank you for respecting these terms.  -  the Stedlite developers",
};

// The conditions text: every line followed by a line feed. A line that
// would not fit whole is left out with everything after it.
void BuildConditions(char* text, size_t cap)
{
    text[0] = '\0';
    for (const char* line : kConditionLines) {
        size_t before = 0;
        StringCchLengthA(text, cap, &before);
        if (FAILED(StringCchCatA(text, cap, line)) || FAILED(StringCchCatA(text, cap, "\n"))) {
            text[before] = '\0';
            return;
        }
    }
}

void ShowFolder(HWND dlg, int id, const Edition* ed)
{
    SetDlgItemTextA(dlg, id, ed->present ? ed->installFolder : "Not installed");
}

// OK ends the dialog; the answer to WM_COMMAND. None of these dialogs
// handles IDCANCEL: Esc and the close box leave them open.
INT_PTR EndOnOk(HWND dlg, WPARAM wParam)
{
    if (LOWORD(wParam) != IDOK)
        return FALSE;
    EndDialog(dlg, IDOK);
    return TRUE;
}

INT_PTR CALLBACK PathsDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        ShowFolder(dlg, IDC_PATH_FS98, GetEdition(EDITION_FS98));
        ShowFolder(dlg, IDC_PATH_FS95, GetEdition(EDITION_FS95));
        return TRUE;
    case WM_COMMAND: return EndOnOk(dlg, wParam);
    default: return FALSE;
    }
}

// The button-face brush behind the About dialog's statics, kept with the
// dialog (DWLP_USER) while it is open.
HBRUSH AboutBrush(HWND dlg)
{
    return (HBRUSH)GetWindowLongPtrA(dlg, DWLP_USER);
}

INT_PTR CALLBACK AboutDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
        return TRUE;
    case WM_CTLCOLORSTATIC: {
        // Every static stands on the dialog's own button face; only
        // "FREEWARE ONLY" is red.
        HDC dc = (HDC)wParam;
        bool freeware = GetDlgCtrlID((HWND)lParam) == IDC_ABOUT_FREEWARE;
        SetTextColor(dc, freeware ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return (INT_PTR)AboutBrush(dlg);
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_ABOUT_CONDITIONS) {
            OpenConditionsDialog(dlg);
            return TRUE;
        }
        return EndOnOk(dlg, wParam);
    case WM_DESTROY: {
        HBRUSH brush = AboutBrush(dlg);
        if (brush != NULL)
            DeleteObject(brush);
        SetWindowLongPtrA(dlg, DWLP_USER, 0);
        return FALSE;
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK ConditionsDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        char text[2000];
        BuildConditions(text, ARRAYSIZE(text));
        SetDlgItemTextA(dlg, IDC_CONDITIONS_TEXT, text);
        return TRUE;
    }
    case WM_COMMAND: return EndOnOk(dlg, wParam);
    default: return FALSE;
    }
}

}  // namespace

bool OpenPathsDialog(HWND owner)
{
    return DialogBoxParamA(g_hInstance, "FSPaths", owner, PathsDlgProc, 0) != -1;
}

bool OpenAboutDialog(HWND owner)
{
    return DialogBoxParamA(g_hInstance, "AboutFlicker", owner, AboutDlgProc, 0) != -1;
}

bool OpenConditionsDialog(HWND owner)
{
    return DialogBoxParamA(g_hInstance, "CONDITIONS", owner, ConditionsDlgProc, 0) != -1;
}
