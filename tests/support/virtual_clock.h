#pragma once

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/system/app_services.h"
#include "platform/system/clock.h"
#include "support/test_services.h"

// A clock that only moves when the test says so. It fires every callback whose deadline is
// reached, in deadline order (ties in scheduling order), handling posted events after each,
// so a 50 s show runs in milliseconds and exactly. Installs itself as the app clock while it lives.
class VirtualClock final : public Clock {
 public:
  VirtualClock() { useClock(this); }
  // A coroutine asleep on this clock would otherwise stay suspended for ever, its frame and the
  // frames of those awaiting it lost: every pending wait runs out as if its time had come, so
  // each loop finds its object gone and ends. A loop whose object outlives the clock would keep
  // scheduling, so the waking is bounded.
  ~VirtualClock() override {
    for (int woken = 0; !queue_.empty() && woken < 100000; ++woken) {
      auto node = queue_.extract(queue_.begin());
      now_ = node.key().first;
      node.mapped()();
    }
    if (AppServices::exists() && &AppServices::current().clock() == this) useClock(nullptr);
  }

  Millis now() const override { return now_; }
  void schedule(Millis delay, std::function<void()> callback) override {
    queue_.emplace(std::make_pair(now_ + delay, seq_++), std::move(callback));
  }

  void advance(Millis by) {
    const Millis target = now_ + by;
    settle();
    while (!queue_.empty() && queue_.begin()->first.first <= target) {
      auto node = queue_.extract(queue_.begin());
      now_ = node.key().first;
      node.mapped()();
      settle();
    }
    now_ = target;
    settle();
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

 private:
  Millis now_{0};
  std::uint64_t seq_ = 0;
  std::multimap<std::pair<Millis, std::uint64_t>, std::function<void()>> queue_;
};
