#include "program_support.h"

#include <gtest/gtest.h>

#include "../../resources/resource.h"
#include "../../dialogs/dialogs.h"
#include "../../textures/text.h"
#include "support.h"

namespace testsupport {

ListHost::ListHost(bool withTick)
{
    HINSTANCE inst = GetModuleHandleA(NULL);
    wnd = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, NULL, NULL, inst, NULL);
    list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_SORT | LBS_EXTENDEDSEL, 0, 0, 10, 10,
                           wnd, (HMENU)IDC_CONVERT_LIST, inst, NULL);
    tick = withTick ? CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, wnd,
                                      (HMENU)IDC_TICK, inst, NULL)
                    : NULL;
}

ListHost::~ListHost()
{
    DestroyWindow(wnd);
}

void ListHost::Add(const std::string& name)
{
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name.c_str());
}

std::vector<CaughtBox> ListHost::Convert(Edition* ed)
{
    BoxCatcher catcher;
    ConvertListed(ed, wnd);
    return catcher.boxes;
}

CaughtBox About(const char* caption, const std::string& text)
{
    return { caption, text, MB_ICONINFORMATION, NULL };
}

const CaughtBox kDone = { "Task Completed", "Night light flicker removed.", MB_ICONINFORMATION,
                          NULL };

CaughtBox Partly(int converted, int listed)
{
    return { "Task Completed",
             "Night light flicker removed from " + std::to_string(converted) + " of " +
                 std::to_string(listed) + " textures.",
             MB_ICONWARNING, NULL };
}

Edition* InstallEdition(EditionId id, const std::string& install)
{
    Edition* ed = GetEdition(id);
    EXPECT_TRUE(MakeDirLong(install)) << install;
    EXPECT_TRUE(MakeDirLong(install + "\\Texture")) << install;
    EXPECT_TRUE(CopyText(ed->installFolder, sizeof ed->installFolder, install.c_str())) << install;
    ed->present = true;
    return ed;
}

}  // namespace testsupport
