#pragma once

#include <QTest>

#include <gtest/gtest.h>

#include <string>

// Runs the event loop until `condition` holds. A wait that runs out names what it waited for
// ("waited 5 s for the set list to finish reading"), where a bare bool would only say "false".
// The bound only keeps a broken test from hanging; what is awaited is an event, never a time.
template <typename Condition>
[[nodiscard]] testing::AssertionResult waitFor(Condition condition, const std::string& what, int timeoutMs = 5000) {
  if (QTest::qWaitFor(condition, timeoutMs)) return testing::AssertionSuccess();
  const std::string bound = timeoutMs % 1000 == 0 ? std::to_string(timeoutMs / 1000) + " s" : std::to_string(timeoutMs) + " ms";
  return testing::AssertionFailure() << "waited " << bound << " for " << what << ", and it did not come";
}
