// File copies on Windows: Qt's files reach paths of any length there.
#include "platform/files/file_copy.h"

namespace file_copy {

Step copyStep(QFile& from, QFile& to, QByteArray& buffer) {
  const qint64 got = from.read(buffer.data(), buffer.size());
  if (got < 0) return {-1, true, from.errorString()};
  for (qint64 done = 0; done < got;) {
    // A short write is followed by another, so a full disk reports itself in the file's error.
    const qint64 put = to.write(buffer.constData() + done, got - done);
    if (put <= 0) return {-1, false, to.errorString()};
    done += put;
  }
  return {got, false, {}};
}

}  // namespace file_copy
