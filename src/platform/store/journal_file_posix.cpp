// The journal file on systems other than Windows.
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/journal_file.h"

namespace {

// Holds one descriptor for the journal's whole life: JournalFile::open() gets and checks it, then
// the object owns and closes it. Reads carry their own offset, while writes land at the end
// because the descriptor is in append mode. Both append() and truncate() report success only after
// a sync has succeeded.
class PosixJournalFile final : public JournalFile {
 public:
  explicit PosixJournalFile(int fd) : fd_(fd) {}
  ~PosixJournalFile() override { ::close(fd_); }

  QByteArray readAll(qint64 maxBytes, FileError& error) override {
    QByteArray bytes;
    char chunk[65536];
    for (qint64 offset = 0;;) {
      // pread() leaves the descriptor's position alone, so the offset kept here is the only record
      // of how far reading got.
      const ssize_t got = ::pread(fd_, chunk, sizeof chunk, off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = FileError::fromSystem(errno);
        return {};
      }
      if (got == 0) return bytes;
      bytes.append(chunk, got);
      offset += got;
      // Tested after each chunk, so at most one chunk beyond the limit is held; exactly maxBytes
      // bytes still pass.
      if (bytes.size() > maxBytes) {
        error = FileError::plain(QStringLiteral("It holds more than %1 bytes.").arg(maxBytes));
        return {};
      }
    }
  }

  FileError append(const QByteArray& bytes) override {
    qint64 done = 0;
    while (done < bytes.size()) {
      // write() may take only part of the bytes, so the next round starts at `done`. A later
      // failure leaves the part already taken in the file.
      const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FileError::fromSystem(errno);
      if (n == 0) return FileError::plain(QStringLiteral("The disk took no more bytes."));
      done += n;
    }
    // fdatasync() also writes the new file size, without which the added bytes could not be read
    // back.
    return ::fdatasync(fd_) == 0 ? FileError() : FileError::fromSystem(errno);
  }

  FileError truncate(qint64 size) override {
    if (::ftruncate(fd_, off_t(size)) != 0) return FileError::fromSystem(errno);
    return ::fsync(fd_) == 0 ? FileError() : FileError::fromSystem(errno);
  }

 private:
  int fd_;
};

// A new file's name reaches the disk only with its folder.
void syncFolderOf(const QString& path) {
  // The slash is kept: "/a/b" gives "/a/", and "/b" gives "/". A bare "b" gives an empty name,
  // which is opened as ".".
  const QByteArray folder = QFile::encodeName(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
  const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::unique_ptr<JournalFile> JournalFile::open(const QString& path, bool create, FileError& error) {
  const QByteArray name = QFile::encodeName(path);
  bool created = create;
  // O_EXCL makes success mean that this call created the file; an existing one fails with EEXIST
  // and is opened below.
  int fd = create ? ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
  if (!create || (fd < 0 && errno == EEXIST)) {
    created = false;
    // Never blocks on a FIFO put at the name; anything but a regular file is refused below.
    fd = ::open(name.constData(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    if (!create && errno == ENOENT) return nullptr;
    error = FileError::fromSystem(errno);
    return nullptr;
  }
  // Asked of the open descriptor, not the path, so the file checked is the one used even if the
  // name is replaced meanwhile.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISREG(info.st_mode) ? FileError::fromSystem(errno) : FileError::plain(QStringLiteral("It is not a regular file."));
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, O_APPEND);
  if (created) syncFolderOf(path);
  return std::make_unique<PosixJournalFile>(fd);
}
