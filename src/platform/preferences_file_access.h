#pragma once

#include <QByteArray>
#include <QString>

// How the store file's bytes reach and leave the disk. The store calls it on its own worker
// thread, one call at a time, in the order the calls were asked for.
class PreferencesFileAccess {
 public:
  struct Read {
    bool exists = false;
    QByteArray bytes;
    QString error;  // set when the file exists but could not be read
  };

  virtual ~PreferencesFileAccess() = default;
  // The file's whole content, read in one piece.
  virtual Read read(const QString& path) = 0;
  // Replaces the file's whole content, creating missing folders; the error text, or "" on success.
  virtual QString write(const QString& path, const QByteArray& bytes) = 0;
  // Gives a file another name, never taking the name of an existing file; the error text, or ""
  // on success. The disk's own rename unless a stand-in says otherwise.
  virtual QString rename(const QString& from, const QString& to);
};

// The real disk. A write goes to a temporary file beside the store file, is flushed to the disk and
// then renamed over the old file, so a crash or a full disk never leaves half a file behind.
class DiskPreferencesFileAccess final : public PreferencesFileAccess {
 public:
  Read read(const QString& path) override;
  QString write(const QString& path, const QByteArray& bytes) override;
};
