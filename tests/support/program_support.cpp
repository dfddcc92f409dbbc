/*
 * Sets up what tests of conversions and restores run against, and builds the message boxes they
 * expect. ListHost stands in for the dialog that ConvertListed reports to, and InstallEdition
 * points an edition's record at a folder made for the test. Partly, Restored and NamingAll compose
 * expected boxes, while SplitFinal goes the other way and takes a final text apart. Thousands
 * gives them one count format, which SplitFinal also uses to check the count it reads.
 */
#include "program_support.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "../../resources/resource.h"
#include "../../dialogs/dialogs.h"
#include "../../textures/text.h"
#include "support.h"

namespace testsupport {

ListHost::ListHost(bool withTick)
{
    HINSTANCE inst = GetModuleHandleA(NULL);
    wnd = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, NULL, NULL, inst, NULL);
    // LBS_SORT keeps the entries in sorted order, whatever the order of the Add calls. For a child
    // window the menu argument carries the control ID.
    list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_SORT | LBS_EXTENDEDSEL, 0, 0, 10, 10,
                           wnd, (HMENU)IDC_CONVERT_LIST, inst, NULL);
    tick = withTick ? CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, wnd, (HMENU)IDC_TICK,
                                      inst, NULL)
                    : NULL;
}

ListHost::~ListHost()
{
    // Destroys the list and the tick too, as they are its children.
    DestroyWindow(wnd);
}

void ListHost::Add(const std::string& name)
{
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name.c_str());
}

std::vector<CaughtBox> ListHost::Convert(Edition* ed)
{
    return Convert(ed, nullptr);
}

std::vector<CaughtBox> ListHost::Convert(Edition* ed,
                                         const std::function<void(HWND, const CaughtBox&)>& onBox)
{
    // In place before the run starts, so that the run's boxes are caught.
    BoxCatcher catcher;
    catcher.onBox = onBox;
    ConvertListed(ed, wnd);
    return catcher.boxes;
}

CaughtBox About(const char* caption, const std::string& text)
{
    return { caption, text, MB_ICONINFORMATION, NULL };
}

const CaughtBox kDone = { kRunEndCaption, "Night light flicker removed.", MB_ICONINFORMATION,
                          NULL };

CaughtBox Partly(int converted, int listed)
{
    // Partly(1200, 2014) says "1,200 of 2,014 textures"; only a count of 0 changes the caption.
    return { converted == 0 ? "Nothing Converted" : kRunEndCaption,
             "Night light flicker removed from " + Thousands(converted) + " of " +
                 Thousands(listed) + " textures.",
             MB_ICONWARNING, NULL };
}

const char kShowWholeList[] = "\n\nShow the whole list?";

FinalBox SplitFinal(const std::string& whole)
{
    std::string text = whole;
    const std::string question = kShowWholeList;
    bool offers = text.size() > question.size() &&
                  text.compare(text.size() - question.size(), question.size(), question) == 0;
    if (offers)
        text.resize(text.size() - question.size());
    FinalBox box = { text, {}, 0, offers };
    size_t blank = text.find("\n\n");
    // Without a blank line the whole text is the end, with no names and a count of 0.
    if (blank == std::string::npos)
        return box;
    box.end = text.substr(0, blank);
    std::string list = text.substr(blank + 2);
    // "Not converted: A.R8, B.R8 and 12 more."
    size_t colon = list.find(": ");
    EXPECT_NE(colon, std::string::npos) << text;
    EXPECT_TRUE(!list.empty() && list.back() == '.') << text;
    // The expectations above do not stop the function, so a malformed list leaves here before it
    // is cut up.
    if (colon == std::string::npos || list.empty())
        return box;
    // Drops the heading and the final full stop: "Not converted: A.R8." has 20 characters and its
    // colon at 13, leaving 4, "A.R8".
    list = list.substr(colon + 2, list.size() - colon - 3);
    size_t and_ = list.rfind(" and ");
    if (and_ != std::string::npos && list.size() > 5 &&
        list.compare(list.size() - 5, 5, " more") == 0) {
        // The 10 is " and " plus " more", 5 each: "A.R8 and 12 more" has 16 characters and " and "
        // at 4, so 2 are left, "12".
        std::string count = list.substr(and_ + 5, list.size() - and_ - 10);
        std::string digits;
        for (char c : count)
            if (c != ',')
                digits += c;
        box.more = atoi(digits.c_str());
        // Formatting the number again proves that its commas stood in the right places.
        EXPECT_EQ(Thousands(box.more), count) << text;
        list = list.substr(0, and_);
    }
    // The last name has no comma after it, so it runs to the end of the list, and the step of 2
    // then ends the loop.
    for (size_t at = 0; at <= list.size();) {
        size_t comma = list.find(", ", at);
        if (comma == std::string::npos)
            comma = list.size();
        box.names.push_back(list.substr(at, comma - at));
        at = comma + 2;
    }
    return box;
}

std::string Thousands(int n)
{
    std::string digits = std::to_string(n);
    // Works from the right, so an insertion never shifts a position still to come: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (int at = (int)digits.size() - 3; at > 0; at -= 3)
        digits.insert((size_t)at, ",");
    return digits;
}

CaughtBox Restored(int copied)
{
    std::string text = "Restore operation completed";
    if (copied == 1)
        text += ": 1 file copied back";
    else if (copied > 1)
        text += ": " + Thousands(copied) + " files copied back";
    return { kRestoreCaption, text + ".", MB_ICONINFORMATION, NULL };
}

Edition* InstallEdition(EditionId id, const std::string& install)
{
    Edition* ed = GetEdition(id);
    // The install folder comes first, as the parent of Texture.
    EXPECT_TRUE(MakeDirLong(install)) << install;
    EXPECT_TRUE(MakeDirLong(install + "\\Texture")) << install;
    EXPECT_TRUE(CopyText(ed->installFolder, sizeof ed->installFolder, install.c_str())) << install;
    ed->present = true;
    return ed;
}

CaughtBox NamingAll(CaughtBox end, const std::string& what, const std::vector<std::string>& names)
{
    // Names "A.R8" and "B.R8" under "Not converted" add a blank line and "Not converted: A.R8,
    // B.R8.", the form SplitFinal reads.
    end.text += "\n\n" + what + ": ";
    for (size_t i = 0; i < names.size(); ++i)
        end.text += (i > 0 ? ", " : "") + names[i];
    end.text += ".";
    return end;
}

}  // namespace testsupport
