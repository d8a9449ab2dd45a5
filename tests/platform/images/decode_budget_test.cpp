/*
 * Runs real threads against DecodeBudget: they take and drop holds at the same time, and the peak
 * it recorded is then compared with the ceiling, its second argument.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/images/decode_budget.h"

namespace {

constexpr qint64 MB = 1024 * 1024;

TEST(DecodeBudget, DecodesThatWouldPassTheCeilingTogetherWaitForEachOther) {
  DecodeBudget budget(300 * MB, 384 * MB);
  std::atomic<bool> firstGone = false;
  std::atomic<bool> secondSawFirstGone = false;
  // 300 + 200 MB would pass 384, so the second take must block until this hold is destroyed.
  auto first = std::make_unique<DecodeBudget::Hold>(budget.take(300 * MB));
  std::thread second([&] {
    const DecodeBudget::Hold hold = budget.take(200 * MB);
    secondSawFirstGone = firstGone.load();
  });
  // Set before the hold goes, so the woken thread cannot read false.
  firstGone = true;
  first.reset();
  second.join();
  EXPECT_TRUE(secondSawFirstGone);
  EXPECT_LE(budget.peak(), 384 * MB);
}

TEST(DecodeBudget, ManyDecodesAtOnceNeverHoldMoreThanTheCeiling) {
  DecodeBudget budget(250 * MB, 384 * MB);
  std::vector<std::thread> decodes;
  for (int i = 0; i < 8; ++i) {
    decodes.emplace_back([&budget, i] {
      for (int k = 0; k < 50; ++k) {
        // Requests run from 40 MB to 250 MB.
        const DecodeBudget::Hold hold = budget.take((40 + 30 * i) * MB);
        EXPECT_EQ(hold.bytes(), std::min<qint64>((40 + 30 * i) * MB, 250 * MB));
      }
    });
  }
  for (std::thread& t : decodes) t.join();
  EXPECT_LE(budget.peak(), 384 * MB);
}

}  // namespace
