#pragma once

#include <QString>
#include <QStringList>

// The folder a set is carried in: its photos and one set file that names them relative to it.
namespace set_folder {

inline const QString setFileName = QStringLiteral("セット.pikarimo.json");
// Set files larger than this are refused unread: a set of ten thousand photos takes well under 1 MB.
inline constexpr qint64 maxSetFileBytes = 16 * 1024 * 1024;
// A title longer than this is cut for the folder's name, so the folder's path stays short on any disk.
inline constexpr int maxFolderNameLength = 60;

// A folder name from a set's title that Windows accepts: no reserved characters or device names,
// no trailing dot or space, not empty.
QString safeFolderName(const QString& title);
// "name" for the first try, then "name-2", "name-3", ... before the extension.
QString numberedName(const QString& name, int n);
// A file name for each path, its own where it is free, numbered where an earlier path took it.
// Names are compared as Windows compares them, without letter case.
QStringList distinctFileNames(const QStringList& paths);
// Why a name from a set file may not be used (empty when it may): it must stay inside the set's
// folder, so no absolute path, drive, ".." part or empty part.
QString unsafeRelativeName(const QString& name);

}  // namespace set_folder
