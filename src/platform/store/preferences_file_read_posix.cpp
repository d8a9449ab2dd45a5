// Reading the store file on systems other than Windows.
#include <QFile>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/preferences_file_access.h"

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

QString kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  return QStringLiteral("not a file");
}

PreferencesFileAccess::Read failed(int error) { return {true, {}, qt_error_string(error)}; }

PreferencesFileAccess::Read tooLarge(qint64 size, qint64 limit) {
  return {true, {}, QStringLiteral("It holds at least %1 bytes, more than the %2 it may.").arg(size).arg(limit), true};
}

}  // namespace

PreferencesFileAccess::Read readRegularFile(const QString& path, qint64 maxBytes) {
  // Opened without waiting, then looked at through the open file: a FIFO put in the file's place
  // between a look and an open could otherwise block the store's thread for good.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // Only "not found" means there is no store yet; "no permission" or an I/O error say nothing
    // about the file, and taking them for absence would let the next save replace it.
    if (error == ENOENT) return {};
    return failed(error);
  }
  const Descriptor file{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(errno);
  if (!S_ISREG(info.st_mode))
    return {true, {}, QStringLiteral("It is %1, not a regular file.").arg(kindOf(info.st_mode))};
  const qint64 limit = maxBytes < 0 ? std::numeric_limits<qint64>::max() - 1 : maxBytes;
  if (qint64(info.st_size) > limit) return tooLarge(qint64(info.st_size), limit);
  QByteArray bytes;
  bytes.reserve(qsizetype(info.st_size));
  char chunk[65536];
  for (;;) {
    // The size looked at may be out of date: never more than one byte past the limit is read.
    const qint64 room = limit - bytes.size() + 1;
    const ssize_t got = ::read(fd, chunk, size_t(qMin<qint64>(qint64(sizeof chunk), room)));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    bytes.append(chunk, got);
    if (bytes.size() > limit) return tooLarge(bytes.size(), limit);
  }
  return {true, std::move(bytes), {}};
}
