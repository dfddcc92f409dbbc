#include "report.h"

#include "text.h"

void ReportNamed(HWND owner, const char* caption, const char* head, const char* name,
                 const char* tail, const char* unnamed, UINT icon)
{
    char text[REPORT_CAP];
    if (name == NULL || name[0] == '\0' || !JoinText(text, sizeof text, head, name, tail))
        CopyText(text, sizeof text, unnamed);
    MessageBoxA(owner, text, caption, MB_OK | icon);
}

void ReportLongName(HWND owner, const char* name)
{
    ReportNamed(owner, "Name Error", "ERROR : The file name ", name, " is too long.",
                "ERROR : A file name is too long.");
}
