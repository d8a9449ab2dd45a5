#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>

// Looks for photos that moved by their file names in a folder the host points at.
namespace photo_finder {

inline constexpr int maxDepth = 4;          // sub-folders below the chosen one
inline constexpr int maxEntries = 20000;    // files and folders looked at, at most

struct Found {
  // File name (as the set holds it) to the native full path of its first match: the match whose
  // path below the chosen folder comes first in natural name order.
  QHash<QString, QString> byName;
  bool cutShort = false;  // a limit (entries or depth) was reached before every folder was read
};

// Key under which a file name is compared: Windows names ignore letter case, others don't.
QString nameKey(const QString& fileName);

// Blocks on the file system; call it off the UI thread. Links to folders are not followed, so a
// link back up the tree cannot make the search go round.
Found find(const QString& folder, const QStringList& fileNames, int depth = maxDepth, int entries = maxEntries);
// find() on the folder-reading thread (image_files::FolderReads), so a slow or hung disk never
// holds the window.
QCoro::Task<Found> findAsync(QThreadPool& folderReads, QString folder, QStringList fileNames);

}  // namespace photo_finder
