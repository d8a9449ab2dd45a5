#pragma once

#include <QCoro/QCoroTask>

#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// What a task delivered, or the error it failed with. A task of no value delivers true.
template <typename T>
struct TaskOutcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool finished = false;

  bool failed() const { return error != nullptr; }
  // Whether it failed with an error of type E.
  template <typename E>
  bool failedWith() const {
    if (!error) return false;
    try {
      std::rethrow_exception(error);
    } catch (const E&) {
      return true;
    } catch (...) {
      return false;
    }
  }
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

namespace await_task_detail {
// Shares the outcome, and quits the loop only if it is still there, so a task that ends after
// its waiter gave up touches nothing that is gone.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome, QPointer<QEventLoop> loop) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      outcome->value = true;
    } else {
      outcome->value = co_await std::move(task);
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->finished = true;
  if (loop) loop->quit();
}
}  // namespace await_task_detail

// Lets the task run on by itself; the outcome fills in when it ends. For tests that move a
// virtual clock on and look whether the task has ended meanwhile.
template <typename T>
std::shared_ptr<const TaskOutcome<T>> startTask(QCoro::Task<T> task) {
  auto outcome = std::make_shared<TaskOutcome<T>>();
  await_task_detail::collect(std::move(task), outcome, nullptr);
  return outcome;
}

// Runs the event loop until the task has ended, keeping a failure instead of hanging the way
// QCoro::waitFor does. The bound only keeps a broken build from hanging: a task still running
// then counts as not finished.
template <typename T>
TaskOutcome<T> awaitTask(QCoro::Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  auto outcome = std::make_shared<TaskOutcome<T>>();
  QEventLoop loop;
  await_task_detail::collect(std::move(task), outcome, &loop);
  if (!outcome->finished) {
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return *outcome;
}
