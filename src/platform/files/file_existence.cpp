/*
 * Runs existence tests on the caller's thread pool and hands the answers back through a future. A
 * single path takes the same route as a list, as a list of one. A failure crosses the threads as
 * text inside the result; only the single-path form turns it back into an exception.
 */
#include "platform/files/file_existence.h"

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
    // QFileInfo follows symbolic links, so a link to a folder counts as a folder and a broken link
    // as missing.
    return info.exists() && !info.isDir();
  }
};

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
      // The answers so far are kept: if the third of five paths throws, exists holds two entries
      // and error is set.
      answers.error = QString::fromUtf8(e.what());
      break;
    }
  }
  return answers;
}

}  // namespace

std::shared_ptr<const FileExistence> makeDiskFileExistence() { return std::make_shared<DiskFileExistence>(); }

QCoro::Task<ExistenceAnswers> filesExistAsync(ExistenceTests tests, QStringList paths, bool failedIsMissing) {
  // The worker holds its own reference, so a test swapped mid-check is never used after free.
  std::shared_ptr<const FileExistence> existence = std::move(tests.existence);
  QFuture<ExistenceAnswers> asking =
      QtConcurrent::run(tests.threads, [existence, paths, failedIsMissing] {
    return testInOrder(*existence, paths, failedIsMissing);
  });
  co_return co_await asking;
}

QCoro::Task<bool> fileExistsAsync(ExistenceTests tests, QString path) {
  QCoro::Task<ExistenceAnswers> asking = filesExistAsync(std::move(tests), QStringList{path});
  const ExistenceAnswers answers = co_await std::move(asking);
  if (!answers.error.isEmpty()) throw std::runtime_error(answers.error.toStdString());
  co_return answers.exists.value(0);
}
