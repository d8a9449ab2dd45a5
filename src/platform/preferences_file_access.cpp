#include "platform/preferences_file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

PreferencesFileAccess::Read DiskPreferencesFileAccess::read(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) return {true, {}, file.errorString()};
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {true, {}, file.errorString()};
  return {true, std::move(bytes), {}};
}

QString DiskPreferencesFileAccess::write(const QString& path, const QByteArray& bytes) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return QStringLiteral("Could not create the folder \"%1\".").arg(folder);
  // QSaveFile writes a temporary file in the same folder; commit() syncs it and renames it over.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) {
    const QString error = file.errorString();
    file.cancelWriting();
    return error;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

QString PreferencesFileAccess::rename(const QString& from, const QString& to) {
  // QFile never renames over an existing file.
  QFile file(from);
  if (!file.rename(to)) return file.errorString();
  return {};
}
