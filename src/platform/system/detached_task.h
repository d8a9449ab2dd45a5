#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <string>

#include "platform/system/debug_console.h"

// The text of an error caught as an exception_ptr.
inline QString errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown");
  }
}

// Line written for an error that escapes a task nobody waits for.
inline QString unhandledErrorLine(const std::exception_ptr& error) {
  return QStringLiteral("Unhandled error: ") + errorText(error);
}

// Runs a task that nobody awaits. An error escaping it goes to the debug console, the way an
// unhandled error is reported; it never ends the process.
inline void runDetached(QCoro::Task<> task) {
  [](QCoro::Task<> t) -> QCoro::Task<> {
    std::exception_ptr error;
    try {
      co_await std::move(t);
    } catch (...) {
      error = std::current_exception();
    }
    if (error) debug_console::print(unhandledErrorLine(error));
  }(std::move(task));
}
