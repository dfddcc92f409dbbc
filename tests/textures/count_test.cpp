// Counts written as a reader sees them, and the message texts they fill.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>

#include "../../textures/text.h"

namespace {

TEST(FormatCount, PutsACommaBetweenEachGroupOfThreeDigits)
{
    const struct {
        int n;
        const char* want;
    } cases[] = {
        // clang-format off
        { 0, "0" },           { 7, "7" },
        { 999, "999" },       { 1000, "1,000" },
        { 2014, "2,014" },    { 65536, "65,536" },
        { 100000, "100,000" }, { 999999, "999,999" },
        { 1000000, "1,000,000" },
        { INT_MAX, "2,147,483,647" },
        { -1, "-1" },         { -1000, "-1,000" },
        { INT_MIN, "-2,147,483,648" },
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        char buf[COUNT_CAP];
        ASSERT_TRUE(FormatCount(buf, sizeof buf, c.n));
        EXPECT_STREQ(buf, c.want);
        // Exactly room for it, and one byte less: refused, never cut.
        size_t len = strlen(c.want);
        char exact[COUNT_CAP];
        EXPECT_TRUE(FormatCount(exact, len + 1, c.n));
        EXPECT_STREQ(exact, c.want);
        EXPECT_FALSE(FormatCount(exact, len, c.n));
        EXPECT_STREQ(exact, "");
    }
}

TEST(FillCounts, ReplacesEachCountInOrderAndRefusesTheRest)
{
    const int two[2] = { 1990, 2000 };
    const struct {
        const char* format;
        int count;
        const char* want;  // NULL: refused
    } cases[] = {
        { "removed from %d of %d textures.", 2, "removed from 1,990 of 2,000 textures." },
        { "%d files copied back.", 1, "1,990 files copied back." },
        { "no count at all", 0, "no count at all" },
        { "100%% of %d", 1, "100% of 1,990" },
        { "%d%d", 2, "1,9902,000" },
        { "", 0, "" },
        // More %d than counts, and any other conversion, are refused.
        { "%d of %d", 1, NULL },
        { "the file %s", 2, NULL },
        { "%u of %d", 2, NULL },
        { "%5d", 1, NULL },
        { "a lone %", 2, NULL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        char buf[64] = "x";
        EXPECT_EQ(FillCounts(buf, sizeof buf, c.format, two, c.count), c.want != NULL);
        EXPECT_STREQ(buf, c.want != NULL ? c.want : "");
    }
    // A text that does not fit whole is refused.
    const std::string want = "removed from 1,990 of 2,000 textures.";
    char exact[64];
    EXPECT_TRUE(FillCounts(exact, want.size() + 1, "removed from %d of %d textures.", two, 2));
    EXPECT_EQ(std::string(exact), want);
    EXPECT_FALSE(FillCounts(exact, want.size(), "removed from %d of %d textures.", two, 2));
    EXPECT_STREQ(exact, "");
}

}  // namespace
