#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <unistd.h>

#include "platform/system/debug_console.h"

// Collects every debug console line written while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    debug_console::setSink([this](const QString& line) { lines.append(line); });
  }
  ~ConsoleCapture() { debug_console::setSink({}); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  QStringList lines;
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
