#include <gtest/gtest.h>

#include "support.h"

TEST(Smoke, Runs) { EXPECT_TRUE(true); }
