// The tests' temporary HOME holds the board root of the program's tests, so
// tests that run side by side never share one.
#include <gtest/gtest.h>

#include <string>

#include "TestHome.h"
#include "platform/Platform.h"

TEST(TestHome, HoldsTheBoardRootAlsoAfterAPlatformReset)
{
    const std::string board = (TestHome::path() / "board").string();
    EXPECT_EQ(platform::desktop::BoardRoot(), board);
    platform::desktop::Reset();
    EXPECT_EQ(platform::desktop::BoardRoot(), board);
}
