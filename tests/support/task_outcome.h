#pragma once

#include <QCoro/QCoroTask>

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// What a task delivered, or the error it failed with.
template <typename T>
struct TaskOutcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool finished = false;

  bool failed() const { return error != nullptr; }
  QString errorText() const {
    if (!error) return {};
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    } catch (...) {
      return QStringLiteral("unknown error");
    }
  }
};

template <>
struct TaskOutcome<void> : TaskOutcome<bool> {};

namespace task_outcome_detail {
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, TaskOutcome<T>& outcome, QEventLoop& loop) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      outcome.value = true;
    } else {
      outcome.value = co_await std::move(task);
    }
  } catch (...) {
    outcome.error = std::current_exception();
  }
  outcome.finished = true;
  loop.quit();
}
}  // namespace task_outcome_detail

// Runs the event loop until the task has ended, keeping a failure instead of hanging the way
// QCoro::waitFor does. A task still running after the safety limit counts as not finished.
template <typename T>
TaskOutcome<T> awaitOutcome(QCoro::Task<T> task) {
  TaskOutcome<T> outcome;
  QEventLoop loop;
  auto collecting = task_outcome_detail::collect(std::move(task), outcome, loop);
  if (!outcome.finished) {
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return outcome;
}
