// File copies on systems other than Windows.
#include <cerrno>

#include <unistd.h>

#include "platform/files/file_copy.h"

namespace file_copy {

namespace {

Step failed(bool source) { return {-1, source, FileError::fromSystem(errno)}; }

// Reads a chunk and writes all of it: slower than the kernel's copy, but it tells which side failed.
Step readAndWrite(int in, int out, QByteArray& buffer) {
  ssize_t got;
  do got = ::read(in, buffer.data(), size_t(buffer.size()));
  while (got < 0 && errno == EINTR);
  if (got < 0) return failed(true);
  for (ssize_t done = 0; done < got;) {
    const ssize_t put = ::write(out, buffer.constData() + done, size_t(got - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return failed(false);
    done += put;
  }
  return {qint64(got), false, {}};
}

}  // namespace

Step copyStep(QFile& from, QFile& to, QByteArray& buffer) {
  const int in = from.handle();
  const int out = to.handle();
  // Any failure here (another file system, a kernel without it, a full disk) is left to the plain
  // read and write, which either copies or reports the failure against the right file.
  const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t(buffer.size()), 0);
  // Some file systems answer 0 before the end; a read tells the end for certain.
  if (copied > 0) return {qint64(copied), false, {}};
  return readAndWrite(in, out, buffer);
}

FileError writeAll(QFile& to, const char* data, qint64 size) {
  const int out = to.handle();
  while (size > 0) {
    const ssize_t put = ::write(out, data, size_t(size));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return FileError::fromSystem(errno);
    if (put == 0) return FileError::plain(QStringLiteral("The system wrote nothing."));
    data += put;
    size -= put;
  }
  return {};
}

FileError close(QFile& to) {
  errno = 0;
  to.close();
  // Qt keeps the system's words only; its code is still in errno right after the failed close.
  const int code = errno;
  if (to.error() == QFileDevice::NoError) return {};
  return code != 0 ? FileError::fromSystem(code) : FileError::plain(to.errorString());
}

}  // namespace file_copy
