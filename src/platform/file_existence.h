#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

// Whether a path names an existing file; a folder does not count. The editors' tiles ask
// synchronously as they are made; the set chooser asks off the UI thread, one path at a time.
class FileExistence {
 public:
  virtual ~FileExistence() = default;
  // May be called from any thread. Throws std::exception when the file system gives no answer.
  virtual bool fileExists(const QString& path) const = 0;
};

namespace services {
// The test in use: the real file system unless a test put another in place.
const FileExistence& fileExistence();
void setFileExistence(std::shared_ptr<const FileExistence> existence);  // nullptr restores the real one
}  // namespace services

// Asks on a worker thread and resumes the caller on the UI thread with the answer; a failed test
// fails the task with its error.
QCoro::Task<bool> fileExistsAsync(QString path);
