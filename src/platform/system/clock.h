#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

using Millis = std::chrono::milliseconds;

// Time source of every timed loop. The app uses precise timers; tests use a virtual clock
// that jumps from deadline to deadline, so long shows are checked in no time and exactly.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Millis now() const = 0;
  // Calls `callback` once, `delay` from now, on the UI thread.
  virtual void schedule(Millis delay, std::function<void()> callback) = 0;

  // Awaitable pause of the calling coroutine.
  auto sleep(Millis delay) {
    struct Awaiter {
      Clock* clock;
      Millis delay;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> h) { clock->schedule(delay, [h] { h.resume(); }); }
      void await_resume() const noexcept {}
    };
    return Awaiter{this, delay};
  }
};

class TimerClock final : public Clock {
 public:
  TimerClock();
  // Pending timers go with the clock, without firing.
  ~TimerClock() override;
  Millis now() const override;
  void schedule(Millis delay, std::function<void()> callback) override;

 private:
  QElapsedTimer started_;
  std::unique_ptr<QObject> timers_;
};
