#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <stdexcept>

#include "platform/files/file_existence.h"
#include "support/gated_file_access.h"

// Stands in for the file system's existence test: the files are the paths it is given, a path
// can be made to fail outright, and a closed gate holds every test on the worker thread. It
// records the paths asked about. Install it with useFileExistence (support/test_services.h).
class FakeFileExistence final : public FileExistence {
 public:
  bool fileExists(const QString& path) const override {
    gate.pass();
    std::lock_guard lock(mutex_);
    asked_.append(path);
    if (failing_.contains(path)) throw std::runtime_error("I/O error on " + path.toStdString());
    return existing_.contains(path);
  }

  void addFiles(const QStringList& paths) {
    std::lock_guard lock(mutex_);
    for (const QString& p : paths) existing_.insert(p);
  }
  void failOn(const QString& path) {
    std::lock_guard lock(mutex_);
    failing_.insert(path);
  }
  QStringList asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  mutable GatedFileAccess::Gate gate;

 private:
  mutable std::mutex mutex_;
  QSet<QString> existing_;
  QSet<QString> failing_;
  mutable QStringList asked_;
};
