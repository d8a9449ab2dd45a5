#include "platform/file_existence.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <exception>
#include <stdexcept>

#include "platform/serial_pool.h"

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

// One thread: the tests of one check run one after another, never side by side.
struct ExistenceTests;

struct Answer {
  bool exists = false;
  QString error;  // set when the test failed outright
};

}  // namespace

namespace services {

const FileExistence& fileExistence() { return *current(); }

void setFileExistence(std::shared_ptr<const FileExistence> existence) {
  current() = existence ? std::move(existence) : std::make_shared<DiskFileExistence>();
}

}  // namespace services

QCoro::Task<bool> fileExistsAsync(QString path) {
  // The worker holds its own reference, so a test swapped mid-check is never used after free.
  std::shared_ptr<const FileExistence> existence = current();
  QFuture<Answer> asking = QtConcurrent::run(&serialPool<ExistenceTests>(), [existence, path] {
    try {
      return Answer{existence->fileExists(path), {}};
    } catch (const std::exception& e) {
      return Answer{false, QString::fromUtf8(e.what())};
    }
  });
  const Answer answer = co_await asking;
  if (!answer.error.isEmpty()) throw std::runtime_error(answer.error.toStdString());
  co_return answer.exists;
}
