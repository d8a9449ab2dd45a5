// File copies on Windows: Qt's files reach paths of any length there.
#include <windows.h>

#include "platform/files/file_copy.h"

namespace file_copy {

namespace {

// Qt keeps the system's words only; the code behind them is still the thread's last error right
// after the call that failed.
FileError lastError(const QFile& file) {
  const DWORD code = ::GetLastError();
  return code != ERROR_SUCCESS ? FileError::fromSystem(int(code)) : FileError::plain(file.errorString());
}

}  // namespace

Step copyStep(QFile& from, QFile& to, QByteArray& buffer) {
  ::SetLastError(ERROR_SUCCESS);
  const qint64 got = from.read(buffer.data(), buffer.size());
  if (got < 0) return {-1, true, lastError(from)};
  const FileError written = writeAll(to, buffer.constData(), got);
  if (written.failed()) return {-1, false, written};
  return {got, false, {}};
}

FileError writeAll(QFile& to, const char* data, qint64 size) {
  while (size > 0) {
    // A short write is followed by another, so a full disk reports itself in the file's error.
    ::SetLastError(ERROR_SUCCESS);
    const qint64 put = to.write(data, size);
    if (put <= 0) return lastError(to);
    data += put;
    size -= put;
  }
  return {};
}

FileError close(QFile& to) {
  ::SetLastError(ERROR_SUCCESS);
  to.close();
  if (to.error() == QFileDevice::NoError) return {};
  return lastError(to);
}

}  // namespace file_copy
