#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

// Whether a path names an existing file; a folder does not count. Always asked off the UI thread:
// on a slow network share one answer can take seconds.
class FileExistence {
 public:
  virtual ~FileExistence() = default;
  // May be called from any thread. Throws std::exception when the file system gives no answer.
  virtual bool fileExists(const QString& path) const = 0;
};

// The real file system's answer.
std::shared_ptr<const FileExistence> makeDiskFileExistence();

// Where existence is asked: the test in use, and the few threads the tests of different callers
// run on side by side, so one slow share holds up only the lists that name it.
struct ExistenceTests {
  std::shared_ptr<const FileExistence> existence;
  QThreadPool* threads = nullptr;
};

// Asks on a worker thread and resumes the caller on the UI thread with the answer; a failed test
// fails the task with its error.
QCoro::Task<bool> fileExistsAsync(ExistenceTests tests, QString path);

// The answers for a list of paths, tested in list order on a worker thread in one hand-over.
struct ExistenceAnswers {
  QList<bool> exists;  // one per path tested, in list order
  QString error;       // set when a test failed outright; the paths after it were not tested
};
// By default a failed test ends the list; with `failedIsMissing` it counts as a missing file.
QCoro::Task<ExistenceAnswers> filesExistAsync(ExistenceTests tests, QStringList paths, bool failedIsMissing = false);
