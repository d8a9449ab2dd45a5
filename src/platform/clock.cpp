/*
 * Supplies the app's clock: a Qt timer clock, unless setAppClock() has put another in place, which
 * stays the caller's to delete and must be replaced or reset with null first.
 */
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {
Clock* current = nullptr;
}

Clock& appClock() {
  static TimerClock timerClock;
  return current ? *current : timerClock;
}

void setAppClock(Clock* clock) { current = clock; }

Millis TimerClock::now() const {
  static QElapsedTimer started = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return Millis(started.elapsed());
}

void TimerClock::schedule(Millis delay, std::function<void()> callback) {
  // Coarse timers may fire up to 5 % early, which would shorten the roulette's rhythm.
  auto* timer = new QTimer;
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, cb = std::move(callback)] {
    // Deferred, since the timer is still emitting and owns the callback that runs next.
    timer->deleteLater();
    cb();
  });
  timer->start(static_cast<int>(delay.count()));
}
