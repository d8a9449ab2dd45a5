/*
 * Searches a folder tree level by level for a set of file names and keeps one path for each name
 * found. The search stops at a depth or an entry limit and records that it was incomplete.
 * findAsync() runs the same search on a given thread pool and hands the result to the awaiting
 * coroutine.
 */
#include "platform/images/photo_finder.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/images/image_files.h"

namespace photo_finder {

QString nameKey(const QString& fileName) {
#ifdef Q_OS_WIN
  return fileName.toCaseFolded();
#else
  return fileName;
#endif
}

Found find(const QString& folder, const QStringList& fileNames, int depth, int entries) {
  QHash<QString, QString> wanted;  // by key, the name as the set holds it
  for (const QString& name : fileNames) wanted.insert(nameKey(name), name);
  Found found;
  QHash<QString, QString> bestRelative;  // by name, the relative path of the best match so far
  const QDir root(folder);
  QStringList level{folder};
  int seen = 0;
  // Depth 0 is the chosen folder itself, so a depth of 4 reads up to five levels.
  for (int d = 0; d <= depth && !level.isEmpty() && !found.cutShort; ++d) {
    QStringList next;
    for (const QString& dir : std::as_const(level)) {
      const QFileInfoList infos = QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
      for (const QFileInfo& info : infos) {
        // Folders and unwanted files count too; with a limit of 20000 the 20001st entry ends the
        // search.
        if (++seen > entries) {
          found.cutShort = true;
          break;
        }
        if (info.isDir()) {
          if (!info.isSymLink()) next.append(info.filePath());
          continue;
        }
        const auto it = wanted.constFind(nameKey(info.fileName()));
        if (it == wanted.constEnd()) continue;
        const QString relative = root.relativeFilePath(info.filePath());
        const auto best = bestRelative.constFind(*it);
        // Every match is compared, because a deeper path found later, such as a/b/x.jpg, can sort
        // before b/x.jpg.
        if (best != bestRelative.constEnd() && !image_files::naturalLess(relative, *best)) continue;
        bestRelative.insert(*it, relative);
        found.byName.insert(*it, QDir::toNativeSeparators(info.absoluteFilePath()));
      }
      if (found.cutShort) break;
    }
    level = std::move(next);
  }
  // Folders below the deepest level looked at were left unread.
  if (!level.isEmpty()) found.cutShort = true;
  return found;
}

QCoro::Task<Found> findAsync(QThreadPool& folderReads, QString folder, QStringList fileNames) {
  // The lambda holds its own copies of the arguments, so the worker never reads the coroutine's.
  QFuture<Found> finding = QtConcurrent::run(&folderReads, [folder, fileNames] { return find(folder, fileNames); });
  Found found = co_await finding;
  co_return found;
}

}  // namespace photo_finder
