#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "platform/files/file_error.h"

// How the store file's bytes reach and leave the disk. The store calls it on its own worker
// thread, one call at a time, in the order the calls were asked for.
class PreferencesFileAccess {
 public:
  struct Read {
    bool exists = false;
    QByteArray bytes;
    QString error;  // set when the file may exist but could not be read
    bool tooLarge = false;  // the file holds more than the reader's limit; nothing of it is kept
  };

  virtual ~PreferencesFileAccess() = default;
  // The file's whole content, read in one piece. Only a file that is certainly not there reads as
  // absent; any other failure, or something other than a regular file, is an error.
  virtual Read read(const QString& path) = 0;
  // Replaces the file's whole content, creating missing folders; why it failed, or no error.
  virtual FileError write(const QString& path, const QByteArray& bytes) = 0;
  // Gives a file another name, never taking the name of anything already there (a symbolic link
  // included) and never copying; why it failed, or no error. The disk's own unless a stand-in
  // says otherwise.
  virtual FileError rename(const QString& from, const QString& to);
  // Removes what writes killed half-way left beside `storeFile`; nothing unless the disk does it.
  virtual void sweepLeftovers(const QString& storeFile);
};

// The temporary file that a write goes through before it is renamed over the store file.
class PreferencesTempFile {
 public:
  virtual ~PreferencesTempFile() = default;
  virtual bool open() = 0;
  // The number of bytes taken, or -1.
  virtual qint64 write(const QByteArray& bytes) = 0;
  // Hands bytes still held in memory to the file system.
  virtual bool flush() = 0;
  // Waits until the file's bytes are on the disk itself.
  virtual bool sync() = 0;
  // The file's size as the file system sees it, or -1.
  virtual qint64 sizeOnDisk() = 0;
  // Renames the file over the store file.
  virtual bool commit() = 0;
  // Throws the file away, leaving the store file as it was.
  virtual void discard() = 0;
  virtual QString errorString() const = 0;
  // Why the last step failed, with the system's error code behind it where there is one.
  virtual FileError error() const { return FileError::plain(errorString()); }
};

using PreferencesTempFileMaker = std::function<std::unique_ptr<PreferencesTempFile>(const QString& storeFile)>;

// The real disk. A write goes to a temporary file beside the store file and replaces the store
// file only once every byte is known to be on the disk, so neither a crash nor a full disk ever
// leaves a short file in its place.
class DiskPreferencesFileAccess final : public PreferencesFileAccess {
 public:
  // A temporary file that writes straight through to the file system, under a fresh tempName().
  static std::unique_ptr<PreferencesTempFile> saveFile(const QString& storeFile);
  // The temporary files' names: the store file's name, a marker of the app's own that no person
  // would choose, and eight random hexadecimal digits. Only names of exactly this shape are swept.
  static constexpr auto tempMarker = ".~pkrm-unsaved-";
  static QString tempName(const QString& storeFile);
  static bool isTempName(const QString& storeFile, const QString& fileName);

  explicit DiskPreferencesFileAccess(PreferencesTempFileMaker makeTempFile = &saveFile);

  Read read(const QString& path) override;
  FileError write(const QString& path, const QByteArray& bytes) override;
  // Removes regular files of exactly the temporary files' names that are older than
  // leftoverAgeSeconds, each with a console line; symbolic links and every other name stay.
  void sweepLeftovers(const QString& storeFile) override;

  // How old a leftover temporary file must be before the sweep removes it: a younger one may
  // belong to a write another copy of the app is making right now.
  static constexpr int leftoverAgeSeconds = 60;

 private:
  PreferencesTempFileMaker makeTempFile_;
};

// Reads a whole file, refusing anything but a regular file without ever waiting on it: opening a
// FIFO or a device for reading may block for good. With a limit, a file larger than `maxBytes` is
// refused as too large, and at most `maxBytes` + 1 bytes are ever read or held, whatever size the
// file claims (a sparse file may claim terabytes).
PreferencesFileAccess::Read readRegularFile(const QString& path, qint64 maxBytes = -1);
