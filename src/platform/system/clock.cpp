#include "platform/system/clock.h"

#include <QTimer>

TimerClock::TimerClock() : timers_(std::make_unique<QObject>()) { started_.start(); }

TimerClock::~TimerClock() = default;

Millis TimerClock::now() const { return Millis(started_.elapsed()); }

void TimerClock::schedule(Millis delay, std::function<void()> callback) {
  // Coarse timers may fire up to 5 % early, which would shorten the roulette's rhythm.
  auto* timer = new QTimer(timers_.get());
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, cb = std::move(callback)] {
    timer->deleteLater();
    cb();
  });
  timer->start(static_cast<int>(delay.count()));
}
