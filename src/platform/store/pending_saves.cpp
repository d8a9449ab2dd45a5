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

enum class FileThreadEnd { done, boundHit, folderNotAnswering };

FileThreadEnd waitForFileThread(qint64 leftMs) {
  if (!AppServices::exists()) return FileThreadEnd::done;
  const std::shared_ptr<PreferencesStoreState> store = PreferencesStore::services().store();
  if (!store) return FileThreadEnd::done;
  // A folder that never answered still holds the file thread with its first look, or the store
  // still waits for the check for a running copy: whatever waits behind cannot reach the disk
  // however long the end waits.
  if (PreferencesStore::folderNotAnswering() && (store->fileThread.activeThreadCount() > 0 || !store->gate.isFinished())) {
    debug_console::print(QStringLiteral("The store's folder does not answer: the app ends without waiting for it."));
    return FileThreadEnd::folderNotAnswering;
  }
  return store->fileThread.waitForDone(int(qMax<qint64>(0, leftMs))) ? FileThreadEnd::done : FileThreadEnd::boundHit;
}

bool ended(bool allLoaded, qint64 leftMs, std::chrono::milliseconds bound) {
  const FileThreadEnd end = allLoaded ? waitForFileThread(leftMs) : FileThreadEnd::boundHit;
  if (end == FileThreadEnd::boundHit) reportBoundHit(bound);
  return end == FileThreadEnd::done;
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
  return ended(held == 0, bound.count() - clock.elapsed(), bound);
}

bool finishWithoutEventLoop(std::chrono::milliseconds bound) {
  withoutEventLoop = true;
  QElapsedTimer clock;
  clock.start();
  while (held > 0 && clock.elapsed() < bound.count()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
    if (held > 0) QThread::msleep(2);
  }
  return ended(held == 0, bound.count() - clock.elapsed(), bound);
}

bool endingWithoutEventLoop() { return withoutEventLoop; }

}  // namespace pending_saves
