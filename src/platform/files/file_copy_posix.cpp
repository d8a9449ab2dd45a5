// File copies on systems other than Windows.
#include <cerrno>

#include <unistd.h>

#include "platform/files/file_copy.h"

namespace file_copy {

namespace {

Step failed(bool source) { return {-1, source, qt_error_string(errno)}; }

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

}  // namespace file_copy
