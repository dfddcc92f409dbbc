#include "report.h"

#include "text.h"

namespace {

// Room for a message that quotes a name longer than any name field.
enum { REPORT_CAP = 600 };

}  // namespace

void ReportNamed(HWND owner, const char* caption, const char* head, const char* name,
                 const char* tail, const char* unnamed, UINT icon)
{
    char text[REPORT_CAP];
    if (name == NULL || name[0] == '\0' || !JoinText(text, sizeof text, head, name, tail))
        CopyText(text, sizeof text, unnamed);
    MessageBoxA(owner, text, caption, MB_OK | icon);
}

void ReportLongName(HWND owner, HWND list, int index)
{
    char name[REPORT_CAP];
    name[0] = '\0';
    LRESULT len = SendMessageA(list, LB_GETTEXTLEN, index, 0);
    // Measured first, so that the read cannot overrun the field; a name that
    // does not fit, or changed in between, is not quoted.
    if (len >= 0 && len < (LRESULT)sizeof name &&
        SendMessageA(list, LB_GETTEXT, index, (LPARAM)name) != len)
        name[0] = '\0';
    ReportNamed(owner, "Name Error", "ERROR : The file name ", name, " is too long.",
                "ERROR : A file name is too long.");
}
