/*
 * Checks that the app's clock answers with a non-negative time.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(Smoke, ClockExists) { EXPECT_GE(appClock().now().count(), 0); }
