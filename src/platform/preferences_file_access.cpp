#include "platform/preferences_file_access.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/debug_console.h"

namespace {

// QSaveFile writing straight through, so that a full disk fails the write itself; the checks in
// write() hold for any temporary file all the same.
class SaveFile final : public PreferencesTempFile {
 public:
  explicit SaveFile(const QString& storeFile) : file_(storeFile) {}

  bool open() override { return file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  qint64 write(const QByteArray& bytes) override {
    // A write that fills the disk stops short without saying why; the next one says.
    qint64 done = 0;
    while (done < bytes.size()) {
      const qint64 n = file_.write(bytes.constData() + done, bytes.size() - done);
      if (n <= 0) return -1;
      done += n;
    }
    return done;
  }
  bool flush() override { return file_.flush(); }
  bool sync() override {
    // QSaveFile's own sync before the rename ignores a failure, so the store asks for it itself.
#ifdef Q_OS_WIN
    const bool synced = ::_commit(file_.handle()) == 0;
#else
    const bool synced = ::fsync(file_.handle()) == 0;
#endif
    if (!synced) syncError_ = qt_error_string(errno);
    return synced;
  }
  qint64 sizeOnDisk() override { return file_.size(); }
  bool commit() override { return file_.commit(); }
  void discard() override {
    if (file_.isOpen()) file_.cancelWriting();
  }
  QString errorString() const override { return syncError_.isEmpty() ? file_.errorString() : syncError_; }

 private:
  QSaveFile file_;
  QString syncError_;
};

QString errorOf(const PreferencesTempFile& file) {
  const QString error = file.errorString();
  return error.isEmpty() ? QStringLiteral("The file could not be written.") : error;
}

// Writes killed half-way leave their temporary files behind where the file system has no unnamed
// temporary files (network homes, FUSE). Only names of exactly the shape QSaveFile gives them
// are touched, and only once they are old enough that no running write can own them.
void removeLeftovers(const QString& storeFile) {
  const QFileInfo store(storeFile);
  const QRegularExpression leftover(QStringLiteral("^%1\\.[A-Za-z]{6}$").arg(QRegularExpression::escape(store.fileName())));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QFileInfoList entries = store.absoluteDir().entryInfoList(
      {store.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries) {
    if (!leftover.match(entry.fileName()).hasMatch()) continue;
    if (entry.lastModified().toUTC().secsTo(now) <= DiskPreferencesFileAccess::leftoverAgeSeconds) continue;
    QFile file(entry.absoluteFilePath());
    if (file.remove()) {
      debug_console::print(QStringLiteral("Removed a leftover temporary preferences file: ") + entry.absoluteFilePath());
    } else {
      debug_console::print(QStringLiteral("Could not remove a leftover temporary preferences file \"%1\": %2")
                               .arg(entry.absoluteFilePath(), file.errorString()));
    }
  }
}

}  // namespace

std::unique_ptr<PreferencesTempFile> DiskPreferencesFileAccess::saveFile(const QString& storeFile) {
  return std::make_unique<SaveFile>(storeFile);
}

DiskPreferencesFileAccess::DiskPreferencesFileAccess(PreferencesTempFileMaker makeTempFile)
    : makeTempFile_(std::move(makeTempFile)) {}

PreferencesFileAccess::Read DiskPreferencesFileAccess::read(const QString& path) {
  if (!sweptLeftovers_) {
    sweptLeftovers_ = true;
    removeLeftovers(path);
  }
  return readRegularFile(path);
}

QString DiskPreferencesFileAccess::write(const QString& path, const QByteArray& bytes) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return QStringLiteral("Could not create the folder \"%1\".").arg(folder);
  const std::unique_ptr<PreferencesTempFile> file = makeTempFile_(path);
  if (!file->open()) return errorOf(*file);
  // The temporary file replaces the store file only once every byte is known to be on the disk: a
  // buffered QSaveFile can report success after its buffer failed to reach a full disk, and then
  // renames a short file over the good one.
  QString error;
  const qint64 written = file->write(bytes);
  if (written != bytes.size()) {
    error = written < 0 ? errorOf(*file)
                        : QStringLiteral("Only %1 of %2 bytes could be written.").arg(written).arg(bytes.size());
  } else if (!file->flush() || !file->sync()) {
    error = errorOf(*file);
  } else if (const qint64 size = file->sizeOnDisk(); size != bytes.size()) {
    error = QStringLiteral("Only %1 of %2 bytes reached the disk.").arg(size).arg(bytes.size());
  }
  if (!error.isEmpty()) {
    file->discard();
    return error;
  }
  if (!file->commit()) return errorOf(*file);
  return {};
}

QString PreferencesFileAccess::rename(const QString& from, const QString& to) {
  // QFile never renames over an existing file.
  QFile file(from);
  if (!file.rename(to)) return file.errorString();
  return {};
}
