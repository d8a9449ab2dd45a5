// The store's own files on systems other than Windows.
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/preferences_file_access.h"
#include "platform/store/store_files.h"

namespace {

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Owns the descriptor and the temporary name until commit or discard. created_ is set only once
// open has made the file, so when the name was already taken, discard leaves that other file
// alone.
class PosixTempFile final : public PreferencesTempFile {
 public:
  PosixTempFile(const QString& storeFile, const QString& tempPath) : store_(storeFile), path_(tempPath) {}
  ~PosixTempFile() override { discard(); }

  bool open() override {
    fd_ = ::open(encoded(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) return fail();
    created_ = true;
    // The store file keeps the permissions its owner gave it.
    struct stat store {};
    // Unlike the mode given to open, fchmod is not narrowed by the umask. With no store file yet,
    // stat fails and the mode from open stays.
    if (::stat(encoded(store_).constData(), &store) == 0) ::fchmod(fd_, store.st_mode & 07777);
    return true;
  }
  qint64 write(const QByteArray& bytes) override {
    qint64 done = 0;
    // One write may take fewer bytes than asked, so each round goes on from done. EINTR means
    // nothing was written and the round is repeated; a result below bytes.size() means the system
    // took no more.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fail();
        return -1;
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }
  bool flush() override { return true; }  // nothing is held in memory
  bool sync() override { return ::fsync(fd_) == 0 || fail(); }
  qint64 sizeOnDisk() override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail();
        return -1;
      }
    return qint64(info.st_size);
  }
  bool commit() override {
    // A network file system may report a failed write only at the close.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return fail();
    // The rename swaps the file in one step. If it fails, created_ is still true and discard
    // removes the temporary file.
    if (::rename(encoded(path_).constData(), encoded(store_).constData()) != 0) return fail();
    created_ = false;
    syncFolder();
    return true;
  }
  void discard() override {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (created_) ::unlink(encoded(path_).constData());
    created_ = false;
  }
  QString errorString() const override { return error_.text; }
  FileError error() const override { return error_; }

 private:
  bool fail() {
    // Reads errno, so it must run straight after the failed call.
    error_ = FileError::fromSystem(errno);
    return false;
  }
  // The rename itself reaches the disk only with its folder.
  void syncFolder() const {
    const int folder = ::open(encoded(QFileInfo(store_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
  }

  QString store_;
  QString path_;
  int fd_ = -1;
  bool created_ = false;
  FileError error_;
};

}  // namespace

namespace store_files {

std::unique_ptr<PreferencesTempFile> makeTempFile(const QString& storeFile, const QString& tempPath) {
  return std::make_unique<PosixTempFile>(storeFile, tempPath);
}

FileError moveToFreeName(const QString& from, const QString& to) {
  const int fd = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return FileError::fromSystem(errno);
  ::close(fd);
  if (::rename(encoded(from).constData(), encoded(to).constData()) != 0) {
    // Saved first, because unlink can overwrite errno.
    const int error = errno;
    ::unlink(encoded(to).constData());
    return FileError::fromSystem(error);
  }
  return {};
}

}  // namespace store_files
