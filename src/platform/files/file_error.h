#pragma once

#include <QString>

// A file operation that failed: the system's own text for the console, and what it means for the
// host, taken from the system's error code rather than from its words, which vary with the locale.
struct FileError {
  enum class Cause {
    none,           // nothing failed
    unknown,        // the code does not say anything a host could act on
    diskFull,       // no space left, or the user's quota is used up
    readOnly,       // the file system or medium is read-only
    noPermission,   // the user may not do this here
    notFound,       // the file or a folder on its way is not there
    alreadyExists,  // a file of that name is already there
  };

  QString text;
  Cause cause = Cause::none;

  FileError() = default;
  FileError(QString message, Cause why) : text(std::move(message)), cause(why) {}
  // A failure that no system code stands behind (a short write, a refusal of the app's own).
  static FileError plain(QString message) { return {std::move(message), Cause::unknown}; }
  // The system's text and meaning for an errno value (or a Windows error code on Windows).
  static FileError fromSystem(int code);

  bool failed() const { return cause != Cause::none; }
  bool operator==(const FileError&) const = default;
};

// What an error code means for the host; the C library's errno values on every system.
FileError::Cause causeOfErrno(int code);
