#include "platform/file_existence.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <exception>
#include <stdexcept>

namespace {

class DiskFileExistence final : public FileExistence {
 public:
  bool fileExists(const QString& path) const override {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
  }
};

std::shared_ptr<const FileExistence>& current() {
  static std::shared_ptr<const FileExistence> existence = std::make_shared<DiskFileExistence>();
  return existence;
}

ExistenceAnswers testInOrder(const FileExistence& existence, const QStringList& paths, bool failedIsMissing) {
  ExistenceAnswers answers;
  answers.exists.reserve(paths.size());
  for (const QString& path : paths) {
    try {
      answers.exists.append(existence.fileExists(path));
    } catch (const std::exception& e) {
      if (failedIsMissing) {
        answers.exists.append(false);
        continue;
      }
      answers.error = QString::fromUtf8(e.what());
      break;
    }
  }
  return answers;
}

}  // namespace

namespace services {

const FileExistence& fileExistence() { return *current(); }

void setFileExistence(std::shared_ptr<const FileExistence> existence) {
  current() = existence ? std::move(existence) : std::make_shared<DiskFileExistence>();
}

}  // namespace services

QThreadPool& existenceTests() {
  static QThreadPool* pool = nullptr;
  if (!pool) {
    pool = new QThreadPool;
    pool->setMaxThreadCount(4);
    qAddPostRoutine([] {
      pool->clear();
      // A test stuck on a hung share must not keep the app from ending: its pool is then left to
      // the end of the process, which takes the thread with it.
      if (pool->waitForDone(500)) delete pool;
      pool = nullptr;
    });
  }
  return *pool;
}

QCoro::Task<ExistenceAnswers> filesExistAsync(QStringList paths, bool failedIsMissing) {
  // The worker holds its own reference, so a test swapped mid-check is never used after free.
  std::shared_ptr<const FileExistence> existence = current();
  QFuture<ExistenceAnswers> asking =
      QtConcurrent::run(&existenceTests(), [existence, paths, failedIsMissing] {
    return testInOrder(*existence, paths, failedIsMissing);
  });
  co_return co_await asking;
}

QCoro::Task<bool> fileExistsAsync(QString path) {
  QCoro::Task<ExistenceAnswers> asking = filesExistAsync(QStringList{path});
  const ExistenceAnswers answers = co_await std::move(asking);
  if (!answers.error.isEmpty()) throw std::runtime_error(answers.error.toStdString());
  co_return answers.exists.value(0);
}
