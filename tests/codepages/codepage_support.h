// What the code page tests share: the real program's boxes read from
// outside, and its orderly end.
#ifndef STEDLITE_TEST_CODEPAGE_SUPPORT_H
#define STEDLITE_TEST_CODEPAGE_SUPPORT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../../resources/resource.h"
#include "driver.h"
#include "support.h"

namespace codepages {

inline std::string Read(const std::string& path)
{
    std::string bytes;
    return testsupport::ReadFileBytes(path, &bytes) ? bytes : "(none)";
}

// The program's next box is this one; it is pressed.
inline void ExpectBox(e2e::Stedlite& app, const char* caption, const std::string& text, UINT icon)
{
    testsupport::CaughtBox box;
    ASSERT_TRUE(app.DismissMessageBox(&box)) << "no box: " << caption;
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_STREQ(testsupport::IconName(box.icon), testsupport::IconName(icon));
}

// Closes `dlg` (if any), then the program, which must end well.
inline void Exit(e2e::Stedlite& app, HWND dlg)
{
    if (dlg != NULL) {
        e2e::Press(dlg, IDCANCEL);
        testsupport::PumpUntil([&] { return !IsWindow(dlg); });
    }
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    e2e::PressExit(main);
    EXPECT_EQ(app.WaitExit(), 0);
}

}  // namespace codepages

#endif
