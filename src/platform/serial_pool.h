#pragma once

#include <QCoreApplication>
#include <QThreadPool>

// A pool of one thread: its jobs run one at a time, in the order they were handed over, and the
// pool is drained before the application object goes, so no job outlives what it uses. Each Tag
// type names a pool of its own.
template <class Tag>
QThreadPool& serialPool() {
  static QThreadPool pool;
  static const bool made = [] {
    pool.setMaxThreadCount(1);
    qAddPostRoutine([] { pool.waitForDone(); });
    return true;
  }();
  Q_UNUSED(made);
  return pool;
}
