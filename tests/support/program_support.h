// Shared fixtures that need the program's own headers: the window a
// conversion run reports to, and an edition record pointing at a temporary
// install. The plain fixtures (support.h) stay free of program headers.
#ifndef STEDLITE_TEST_PROGRAM_SUPPORT_H
#define STEDLITE_TEST_PROGRAM_SUPPORT_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "../../textures/editions.h"
#include "support.h"

namespace testsupport {

// A hidden window holding the conversion list and, unless withTick is false,
// the tick, as the conversion dialog does.
struct ListHost {
    HWND wnd, list, tick;
    explicit ListHost(bool withTick = true);
    ~ListHost();
    ListHost(const ListHost&) = delete;
    ListHost& operator=(const ListHost&) = delete;
    void Add(const std::string& name);
    // A conversion run of `ed` over the list, reporting to this window: the
    // boxes it showed, in order.
    std::vector<CaughtBox> Convert(Edition* ed);
    // The same, `onBox` called for each box before its OK (it may press
    // another button first).
    std::vector<CaughtBox> Convert(Edition* ed,
                                   const std::function<void(HWND, const CaughtBox&)>& onBox);
};

// The boxes of a conversion run, the owner left to the check (ExpectBoxes):
// an entry's report, each an information box; the final message when every
// entry was converted; and when `converted` of `listed` were.
CaughtBox About(const char* caption, const std::string& text);
extern const CaughtBox kDone;
// (0 of `listed`: the warning of a run that converted nothing.)
CaughtBox Partly(int converted, int listed);

// A job's final box taken apart: the end's own text, and the names its list
// of what was not done gives, with the count of "and N more" (no names and
// 0 when it has no list), and whether it ends by offering the whole list
// ("Show the whole list?", then Yes and No).
struct FinalBox {
    std::string end;
    std::vector<std::string> names;
    int more;
    bool offers;
};
extern const char kShowWholeList[];  // that question, its blank line first
FinalBox SplitFinal(const std::string& text);

// A count as the program writes it: "2,014".
std::string Thousands(int n);
// The end of a restore that copied `copied` files back and failed none (no
// count for a backup folder that held nothing), its owner left to the check.
CaughtBox Restored(int copied);
// A job's final box once more than three files failed: its text, a blank
// line, then `what` ("Not converted", "Not copied back") naming the failed
// files in order (at most twenty are ever named: give no more).
CaughtBox NamingAll(CaughtBox end, const std::string& what, const std::vector<std::string>& names);

// The edition's record pointing at `install`, made with its Texture folder
// (of any length), and marked present. The other record is left as it is.
Edition* InstallEdition(EditionId id, const std::string& install);

}  // namespace testsupport

#endif
