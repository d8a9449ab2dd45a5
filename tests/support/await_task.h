#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <optional>
#include <utility>

// Runs the event loop until the task ends; nullopt if it has not ended within timeoutMs.
template <typename T>
std::optional<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 10000) {
  std::optional<T> result;
  QEventLoop loop;
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  QCoro::connect(std::move(task), &loop, [&result, &loop](T value) {
    result = std::move(value);
    loop.quit();
  });
  if (!result) loop.exec();
  return result;
}
