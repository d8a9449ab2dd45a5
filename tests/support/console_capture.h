#pragma once

#include <QStringList>

#include "platform/debug_console.h"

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
