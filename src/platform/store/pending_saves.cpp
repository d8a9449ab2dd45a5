#include "platform/store/pending_saves.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"

namespace pending_saves {

namespace {

std::atomic<int> held = 0;
std::atomic<bool> withoutEventLoop = false;

void reportBoundHit(std::chrono::milliseconds bound) {
  debug_console::print(QStringLiteral("Ending after %1 s with saves still unfinished: the latest change may not be on disk.")
                           .arg(bound.count() / 1000.0));
}

bool waitForFileThread(qint64 leftMs) {
  if (!AppServices::exists()) return true;
  const std::shared_ptr<PreferencesStoreState> store = PreferencesStore::services().store();
  return !store || store->fileThread.waitForDone(int(qMax<qint64>(0, leftMs)));
}

}  // namespace

Hold hold() {
  ++held;
  return Hold(nullptr, [](void*) { --held; });
}

int count() { return held; }

bool finish(std::chrono::milliseconds bound) {
  QElapsedTimer clock;
  clock.start();
  if (held > 0) {
    // The saves still waiting for their load go on through the event loop.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (held == 0 || clock.elapsed() >= bound.count()) loop.quit();
    });
    poll.start();
    loop.exec();
  }
  const bool done = held == 0 && waitForFileThread(bound.count() - clock.elapsed());
  if (!done) reportBoundHit(bound);
  return done;
}

bool finishWithoutEventLoop(std::chrono::milliseconds bound) {
  withoutEventLoop = true;
  QElapsedTimer clock;
  clock.start();
  while (held > 0 && clock.elapsed() < bound.count()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
    if (held > 0) QThread::msleep(2);
  }
  const bool done = held == 0 && waitForFileThread(bound.count() - clock.elapsed());
  if (!done) reportBoundHit(bound);
  return done;
}

bool endingWithoutEventLoop() { return withoutEventLoop; }

}  // namespace pending_saves
