#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "platform/files/file_error.h"

// The file that keeps the host's confirmed changes until the store file holds them. It stays open
// from its first use to the end of the run, so adding a change costs one write and one flush to
// the disk, with no lookup in a folder that may be slow to answer.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  // The whole content, at most `maxBytes`; longer content is an error.
  virtual QByteArray readAll(qint64 maxBytes, FileError& error) = 0;
  // Adds `bytes` at the end and waits until they are on the disk itself.
  virtual FileError append(const QByteArray& bytes) = 0;
  // Cuts the file to its first `size` bytes, on the disk itself.
  virtual FileError truncate(qint64 size) = 0;

  // Opens `path` for reading and appending, creating it when missing and `create` is set; a
  // symbolic link or anything but a regular file at the name is refused. Why it failed comes back
  // in `error`; a missing file not created gives nothing and no error.
  static std::unique_ptr<JournalFile> open(const QString& path, bool create, FileError& error);
};
