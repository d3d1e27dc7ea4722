/*
 * A check that cannot fail, so it passes once the test program builds and runs.
 */
#include <gtest/gtest.h>
TEST(Skeleton, Builds) { EXPECT_EQ(1 + 1, 2); }
