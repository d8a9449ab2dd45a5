/*
 * Turns the system's answers into one folder path: lookUp() asks for the base folder and the
 * executable, reads the version texts, cleans them into folder names and creates the result if
 * needed. System access for this goes through AppSupportSystem, apart from the check whether the
 * folder exists. A refused base folder gives nothing, while other failures throw.
 */
#include "platform/store/app_support_folder.h"

#include <QFileInfo>

#include <algorithm>

#include "platform/files/file_names.h"

namespace {

QString joinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  // A base that already ends in a separator gets no second one; "/" counts even where the native
  // separator differs.
  if (folder.endsWith(nativeSeparator()) || folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + nativeSeparator() + name;
}

QString fileNameWithoutExtension(const QString& path) {
  qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  slash = std::max(slash, path.lastIndexOf(nativeSeparator()));
  QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Only the last extension goes: "game.v2.exe" gives "game.v2". A dot in first place is kept, so
  // ".game" does not become empty.
  if (dot > 0) name.truncate(dot);
  return name;
}

QString hexCode(std::uint32_t code) { return QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0')); }

}  // namespace

AppSupportFolder::AppSupportFolder(std::shared_ptr<AppSupportSystem> system) : system_(std::move(system)) {}

std::optional<QString> AppSupportFolder::path() {
  if (!found_) found_ = lookUp();
  return found_;
}

std::optional<QString> AppSupportFolder::cleanName(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  QString cleaned = *name;
  for (QChar& c : cleaned) {
    if (file_names::charsNotInNames.contains(c)) c = QLatin1Char('_');
  }
  // Trailing spaces go before trailing dots: "Acme Inc. " gives "Acme Inc", and "..." ends up
  // empty and so gives nothing.
  qsizetype end = cleaned.size();
  while (end > 0 && cleaned.at(end - 1).isSpace()) --end;
  while (end > 0 && cleaned.at(end - 1) == QLatin1Char('.')) --end;
  cleaned.truncate(std::min(end, maxNameLength));
  if (cleaned.isEmpty()) return std::nullopt;
  return cleaned;
}

std::optional<QString> AppSupportFolder::lookUp() {
  const AppSupportSystem::KnownFolder known = system_->roamingAppData();
  switch (known.status) {
    case AppSupportSystem::KnownFolderStatus::ok:
      break;
    case AppSupportSystem::KnownFolderStatus::invalidArgument:
    case AppSupportSystem::KnownFolderStatus::generalFailure:
      throw AppSupportFolderError(
          QStringLiteral("The system refused the application-data folder (%1).").arg(hexCode(known.code)).toStdString());
    case AppSupportSystem::KnownFolderStatus::refused:
      return std::nullopt;
  }

  const std::optional<QString> executable = system_->executablePath();
  if (!executable || executable->isEmpty())
    throw AppSupportFolderError("The path of the running program is not available.");

  const std::optional<QString> company = cleanName(versionName(*executable, QStringLiteral("CompanyName")));
  // A missing product name is replaced by the program's file name, while a missing company just
  // drops its level: with neither, "game.exe" gives the single subfolder "game".
  const QString product = cleanName(versionName(*executable, QStringLiteral("ProductName")))
                              .value_or(fileNameWithoutExtension(*executable));
  const QString subFolder = company ? *company + nativeSeparator() + product : product;
  const QString folder = joinPath(known.path, subFolder);

  // Longer paths cannot be created with the classic path limit, so they are left to the caller.
  if (folder.size() <= maxCreatablePath && !QFileInfo(folder).isDir()) {
    // Zero means the folder is there, so one that appeared since the check is no error.
    if (const std::uint32_t error = system_->createFolder(folder))
      throw AppSupportFolderError(
          QStringLiteral("Could not create the folder \"%1\" (error %2).").arg(folder, hexCode(error)).toStdString());
  }
  return folder;
}

std::optional<QString> AppSupportFolder::versionName(const QString& executable, const QString& name) {
  // US English first in the Windows-1252 table, then in the Unicode one.
  if (auto value = system_->versionString(executable, QStringLiteral("040904e4"), name)) return value;
  // Reached only when the first table lacks the text; an empty text there counts as found and ends
  // the search.
  return system_->versionString(executable, QStringLiteral("040904b0"), name);
}
