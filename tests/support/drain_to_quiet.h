#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include "platform/images/image_files.h"
#include "platform/images/image_loader.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"

#include "support/wait_for.h"

// Brings the app to rest: the work it handed to other threads (existence tests, folder reads, the
// store's file thread, decodes) has ended, and the UI thread has acted on every answer, including
// on work that acting on an answer handed over in turn. A test that then checks that something did
// not happen knows it would have happened by now, with no guessed wait. False when the work is
// still running at the safety limit (a gate a test left closed).
inline bool drainToQuiet() {
  constexpr int limitMs = 5000;
  AppServices& services = AppServices::current();
  QThreadPool* const pools[] = {&services.existenceTests(), &services.serialPool(AppServices::tagOf<image_files::FolderReads>()),
                                &PreferencesStore::fileThread()};
  const auto poolsDone = [&](int waitMs) {
    for (QThreadPool* pool : pools)
      if (!pool->waitForDone(waitMs)) return false;
    return true;
  };
  const auto loaderIdle = [&] { return services.imageLoader().isIdle(); };
  for (int round = 0; round < 10; ++round) {
    // Decodes have no pool to wait on; the loader tells when none is left.
    if (!poolsDone(limitMs) || !waitFor(loaderIdle, "the image loader to go idle", limitMs)) return false;
    // Answers arrive as posted events, and acting on one may post another.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (poolsDone(0) && loaderIdle()) return true;
  }
  return false;
}
