#include "platform/store/preferences_file_access.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/store/store_files.h"
#include "platform/system/debug_console.h"

namespace {

FileError errorOf(const PreferencesTempFile& file) {
  FileError error = file.error();
  if (error.text.isEmpty()) error.text = QStringLiteral("The file could not be written.");
  if (error.cause == FileError::Cause::none) error.cause = FileError::Cause::unknown;
  return error;
}

FileError makeFolder(const QString& folder) {
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), failed);
  if (!failed) return {};
  const QString text = QStringLiteral("Could not create the folder \"%1\": %2").arg(folder, QString::fromLocal8Bit(failed.message().c_str()));
  // The library reports the C library's errno where it used it, and the system's own code otherwise.
  FileError error = failed.category() == std::generic_category() ? FileError(text, causeOfErrno(failed.value()))
                                                                  : FileError::fromSystem(failed.value());
  error.text = text;
  if (error.cause == FileError::Cause::none) error.cause = FileError::Cause::unknown;
  return error;
}

}  // namespace

QString DiskPreferencesFileAccess::tempName(const QString& storeFile) {
  return storeFile + QString::fromLatin1(tempMarker) +
         QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

bool DiskPreferencesFileAccess::isTempName(const QString& storeFile, const QString& fileName) {
  static const QRegularExpression suffix(QStringLiteral("^%1[0-9a-f]{8}$").arg(QRegularExpression::escape(QString::fromLatin1(tempMarker))));
  const QString store = QFileInfo(storeFile).fileName();
  return fileName.startsWith(store) && suffix.match(fileName.mid(store.size())).hasMatch();
}

std::unique_ptr<PreferencesTempFile> DiskPreferencesFileAccess::saveFile(const QString& storeFile) {
  return store_files::makeTempFile(storeFile, tempName(storeFile));
}

DiskPreferencesFileAccess::DiskPreferencesFileAccess(PreferencesTempFileMaker makeTempFile)
    : makeTempFile_(std::move(makeTempFile)) {}

PreferencesFileAccess::Read DiskPreferencesFileAccess::read(const QString& path) { return readRegularFile(path); }

FileError DiskPreferencesFileAccess::write(const QString& path, const QByteArray& bytes) {
  if (FileError folder = makeFolder(QFileInfo(path).absolutePath()); folder.failed()) return folder;
  const std::unique_ptr<PreferencesTempFile> file = makeTempFile_(path);
  if (!file->open()) return errorOf(*file);
  // The temporary file replaces the store file only once every byte is known to be on the disk: a
  // buffered file can report success after its buffer failed to reach a full disk, and then a
  // short file would be renamed over the good one.
  FileError error;
  const qint64 written = file->write(bytes);
  if (written != bytes.size()) {
    error = written < 0 ? errorOf(*file)
                        : FileError::plain(QStringLiteral("Only %1 of %2 bytes could be written.").arg(written).arg(bytes.size()));
  } else if (!file->flush() || !file->sync()) {
    error = errorOf(*file);
  } else if (const qint64 size = file->sizeOnDisk(); size != bytes.size()) {
    error = FileError::plain(QStringLiteral("Only %1 of %2 bytes reached the disk.").arg(size).arg(bytes.size()));
  }
  if (error.failed()) {
    file->discard();
    return error;
  }
  if (!file->commit()) {
    error = errorOf(*file);
    file->discard();
    return error;
  }
  return {};
}

// Writes killed half-way leave their temporary files behind. Only the app's own names are
// touched, never through a link, and only once old enough that no running write can own them.
void DiskPreferencesFileAccess::sweepLeftovers(const QString& storeFile) {
  const QFileInfo store(storeFile);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QFileInfoList entries = store.absoluteDir().entryInfoList(
      {store.fileName() + QString::fromLatin1(tempMarker) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries) {
    if (!isTempName(storeFile, entry.fileName()) || entry.isSymLink()) continue;
    if (entry.lastModified().toUTC().secsTo(now) <= leftoverAgeSeconds) continue;
    QFile file(entry.absoluteFilePath());
    if (file.remove()) {
      debug_console::print(QStringLiteral("Removed a leftover temporary preferences file: ") + entry.absoluteFilePath());
    } else {
      debug_console::print(QStringLiteral("Could not remove a leftover temporary preferences file \"%1\": %2")
                               .arg(entry.absoluteFilePath(), file.errorString()));
    }
  }
}

FileError PreferencesFileAccess::rename(const QString& from, const QString& to) {
  return store_files::moveToFreeName(from, to);
}

void PreferencesFileAccess::sweepLeftovers(const QString&) {}
