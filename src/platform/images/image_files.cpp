/*
 * Turns dropped paths into a list of image files and picks a folder in which to look for a missing
 * photo. expand() keeps plain files in place and hands each folder to appendFolder(), which
 * filters with hasImageName() and sorts with naturalLess(). The two coroutines run these blocking
 * functions on the caller's thread pool. Nothing is kept between calls.
 */
#include "platform/images/image_files.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>


namespace image_files {

namespace {

// ASCII digits alone count, so that the order of the character codes in compareNumbers() is the
// order of the values.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Compares the digit runs starting at a[i] and b[j] by value; advances i and j past them.
int compareNumbers(const QString& a, qsizetype& i, const QString& b, qsizetype& j) {
  while (i < a.size() && a[i] == u'0' && i + 1 < a.size() && isDigit(a[i + 1])) ++i;
  while (j < b.size() && b[j] == u'0' && j + 1 < b.size() && isDigit(b[j + 1])) ++j;
  // A run of zeros has kept its last one. Comparing lengths and then text needs no integer, so
  // long runs cannot overflow: 9 against 10 is one digit against two, so 9 comes first.
  qsizetype ei = i, ej = j;
  while (ei < a.size() && isDigit(a[ei])) ++ei;
  while (ej < b.size() && isDigit(b[ej])) ++ej;
  int order = 0;
  if (ei - i != ej - j) {
    order = ei - i < ej - j ? -1 : 1;
  } else {
    order = QStringView(a).sliced(i, ei - i).compare(QStringView(b).sliced(j, ej - j));
  }
  // Moves on after a tie too; naturalCompare() would otherwise loop on the same digits.
  i = ei;
  j = ej;
  return order;
}

int naturalCompare(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      const int order = compareNumbers(a, i, b, j);
      if (order != 0) return order;
      continue;
    }
    const int order = QStringView(a).sliced(i, 1).compare(QStringView(b).sliced(j, 1), Qt::CaseInsensitive);
    if (order != 0) return order;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  // img01.jpg and img1.jpg tie above, and their exact text puts img01.jpg first. Zero is left for
  // identical names.
  return a.compare(b);
}

void appendFolder(const QString& folder, Expansion& out) {
  QStringList names;
  QDirIterator it(folder, QDir::Files);  // directly inside only; hidden files are left out
  while (it.hasNext()) {
    it.next();
    if (hasImageName(it.fileName())) names.append(it.fileName());
  }
  if (names.isEmpty()) {
    out.consoleLines.append(QStringLiteral("No image file in the folder ") + QDir::toNativeSeparators(folder));
    return;
  }
  std::sort(names.begin(), names.end(), naturalLess);
  const QDir dir(folder);
  for (const QString& name : std::as_const(names)) out.paths.append(QDir::toNativeSeparators(dir.filePath(name)));
}

}  // namespace

QStringList extensions() {
  return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic"),
          QStringLiteral("heif"), QStringLiteral("avif"), QStringLiteral("webp")};
}

bool hasImageName(const QString& name) {
  for (const QString& ext : extensions()) {
    // For a.jpg this is 5 - 3 - 1 = 1. A bare .jpg gives 0 and shorter names go negative, so dot
    // is tested before it is used as an index.
    const qsizetype dot = name.size() - ext.size() - 1;
    if (dot > 0 && name[dot] == u'.' && name.endsWith(ext, Qt::CaseInsensitive)) return true;
  }
  return false;
}

bool naturalLess(const QString& a, const QString& b) { return naturalCompare(a, b) < 0; }

QString fileNameOf(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

Expansion expand(const QStringList& localPaths) {
  Expansion out;
  for (const QString& path : localPaths) {
    const QFileInfo info(path);
    // What is not a folder is judged by its name alone: a missing file still gets through, and
    // other names are dropped without a console line.
    if (info.isDir()) {
      appendFolder(path, out);
    } else if (hasImageName(info.fileName())) {
      out.paths.append(QDir::toNativeSeparators(path));
    }
  }
  return out;
}

// The list is taken by value because the caller's own may be gone once the coroutine is suspended.
QCoro::Task<Expansion> expandAsync(QThreadPool& folderReads, QStringList localPaths) {
  QFuture<Expansion> reading = QtConcurrent::run(&folderReads, [localPaths] { return expand(localPaths); });
  Expansion expansion = co_await reading;
  co_return expansion;
}

QString startFolder(const QString& missingPhoto, const QStringList& others) {
  // Paths of a set may have been written on Windows: both separators count.
  const auto parentOf = [](const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut > 0 ? path.left(cut) : QString();
  };
  // For /mnt/trip/day1/a.jpg this tries /mnt/trip/day1, /mnt/trip and /mnt. Each step shortens the
  // path, so the loop ends.
  for (QString folder = parentOf(missingPhoto); !folder.isEmpty(); folder = parentOf(folder)) {
    const QFileInfo info(folder);
    // The root (or a drive) alone says nothing of where the photo was.
    if (folder.endsWith(u':')) break;
    if (info.isDir() && !info.isRoot()) return QDir::toNativeSeparators(info.absoluteFilePath());
  }
  for (const QString& other : others) {
    if (other == missingPhoto) continue;
    const QFileInfo info(parentOf(other));
    if (info.isDir()) return QDir::toNativeSeparators(info.absoluteFilePath());
  }
  return {};
}

QCoro::Task<QString> startFolderAsync(QThreadPool& folderReads, QString missingPhoto, QStringList others) {
  QFuture<QString> looking = QtConcurrent::run(&folderReads, [missingPhoto, others] { return startFolder(missingPhoto, others); });
  QString folder = co_await looking;
  co_return folder;
}

}  // namespace image_files
