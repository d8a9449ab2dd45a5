#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <unistd.h>

#include "platform/system/debug_console.h"

// Collects every debug console line written while it lives, from any thread: the store's file
// thread writes its own lines.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    debug_console::setSink([this](const QString& line) {
      const QMutexLocker lock(&mutex_);
      lines_.append(line);
    });
  }
  ~ConsoleCapture() { debug_console::setSink({}); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // The lines written so far.
  QStringList lines() const {
    const QMutexLocker lock(&mutex_);
    return lines_;
  }
  void clear() {
    const QMutexLocker lock(&mutex_);
    lines_.clear();
  }

 private:
  mutable QMutex mutex_;
  QStringList lines_;
};

// What `run` writes to the process's stderr, by any means (the app's console lines, a library's
// own messages).
inline QByteArray stderrWrittenBy(const std::function<void()>& run) {
  QTemporaryFile captured;
  if (!captured.open()) {
    ADD_FAILURE() << "no temporary file to capture stderr in";
    return {};
  }
  std::fflush(stderr);
  const int savedStderr = dup(STDERR_FILENO);
  dup2(captured.handle(), STDERR_FILENO);
  run();
  std::fflush(stderr);
  dup2(savedStderr, STDERR_FILENO);
  close(savedStderr);
  captured.seek(0);
  return captured.readAll();
}
