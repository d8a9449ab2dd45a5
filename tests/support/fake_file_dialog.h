#pragma once

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <optional>

#include "platform/system/app_services.h"
#include "platform/system/file_dialog.h"
#include "support/test_services.h"

// Stands in for the open-file dialog while it lives: each request, for a file or a folder, takes
// the next queued answer (a path, or nothing for a cancel); with no answer queued, the request
// waits for answer().
class FakeFileDialog final : public QObject, public FileDialog {
  Q_OBJECT
 public:
  struct Request {
    QPointer<QWidget> window;
    QString filterLabel;
    QStringList extensions;
    bool folder = false;  // a folder was asked for
    QString startIn;      // the folder the dialog was to open in; empty for its own start
  };

  FakeFileDialog() { useFileDialog(this); }
  ~FakeFileDialog() override {
    if (AppServices::exists() && AppServices::current().fileDialog() == this) useFileDialog(nullptr);
  }

  void queue(std::optional<QString> answer) { answers_.push_back(std::move(answer)); }
  // Answers a request that is waiting.
  void answer(std::optional<QString> path) { Q_EMIT answered(std::move(path)); }

  QCoro::Task<std::optional<QString>> pickFolder(QWidget* window) override {
    auto asking = pickFile(window, QString(), {}, QString());
    requests.back().folder = true;
    co_return co_await std::move(asking);
  }

  QCoro::Task<std::optional<QString>> pickFile(QWidget* window, QString label, QStringList extensions,
                                               QString startIn) override {
    requests.push_back({window, label, extensions, false, startIn});
    if (!answers_.empty()) {
      std::optional<QString> next = answers_.front();
      answers_.pop_front();
      co_return next;
    }
    ++waiting;
    auto answering = qCoro(this, &FakeFileDialog::answered);
    const std::optional<QString> path = co_await std::move(answering);
    --waiting;
    co_return path;
  }

  std::vector<Request> requests;
  int waiting = 0;

 Q_SIGNALS:
  void answered(std::optional<QString> path);

 private:
  std::deque<std::optional<QString>> answers_;
};
