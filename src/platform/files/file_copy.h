#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/files/file_error.h"

// One step of a byte-for-byte file copy, small enough that a cancel between steps is seen at once.
namespace file_copy {

struct Step {
  qint64 bytes = 0;           // copied in this step; 0 at the end of the source, -1 on failure
  bool sourceFailed = false;  // on failure: the source could not be read (else the target not written)
  FileError error;            // on failure: the system's words and, from its error code, what they mean
};

// Copies the next bytes (at most buffer.size()) from `from`'s position to `to`'s, both open and
// unbuffered. Where the system can copy inside the kernel it does, as the system's own copy does.
Step copyStep(QFile& from, QFile& to, QByteArray& buffer);

// Writes every byte to `to`, open and unbuffered; why the system refused, or no error.
FileError writeAll(QFile& to, const char* data, qint64 size);

// Closes `to`; why the system refused (a disk may report itself full only now), or no error.
FileError close(QFile& to);

}  // namespace file_copy
