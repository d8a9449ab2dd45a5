// CTest labels: text_and_files

#include <gtest/gtest.h>

#include "platform/system/app_services.h"
#include "support/console_capture.h"
#include "platform/system/number_format.h"

namespace {

TEST(ShortestDecimal, MatchesTheConsoleFormat) {
  struct Case { double value; const char* text; };
  // Whole numbers keep ".0", fractions show the digits that read back as the same double
  // (853.3333333333334), and 1e21 takes an exponent while 100000000 is still written out.
  const Case cases[] = {
      {1280, "1280.0"}, {720, "720.0"}, {0, "0.0"}, {1228.8, "1228.8"}, {0.1, "0.1"},
      {853.3333333333334, "853.3333333333334"}, {100000000, "100000000.0"},
      {123456789012.5, "123456789012.5"}, {1e21, "1e+21"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortestDecimal(c.value), QString::fromLatin1(c.text)) << c.text;
}

}  // namespace
