#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QThreadPool>

// Which files a set can hold, and how a folder of them is read.
namespace image_files {

// Names the thread that folders are read on, one at a time: the store and the existence tests
// don't share it, so a folder on a hung network share holds up nothing else.
struct FolderReads;

// The extensions of the files a set can hold (JPEG, PNG, HEIC/HEIF, AVIF and WebP), without a dot,
// as the open-file dialog's filter takes them.
QStringList extensions();
// The last part of a photo's path, whichever separator it was written with: a set made on
// Windows holds backslashes, one read on Linux does not.
QString fileNameOf(const QString& path);
// True when the name ends in one of extensions(), in any letter case.
bool hasImageName(const QString& name);

// Natural name order, as file managers sort: runs of digits compare by their value (2.jpg before
// 10.jpg) and letter case is ignored; names that still tie fall back to their exact text.
bool naturalLess(const QString& a, const QString& b);

// What a drop holds once its folders are read: the image files in drop order, each folder
// replaced by the image files directly inside it in natural name order, as native full paths;
// and one console line for each folder that gave none.
struct Expansion {
  QStringList paths;
  QStringList consoleLines;
};
// Blocks on the file system; call it off the UI thread.
Expansion expand(const QStringList& localPaths);
// expand() on a worker thread of its own, so a slow or hung disk never holds the window.
QCoro::Task<Expansion> expandAsync(QThreadPool& folderReads, QStringList localPaths);

// Where to look for a photo that is missing: its own folder, or the nearest folder above it that
// still exists, or else the folder of the first of `others` (the set's photos) that exists; empty
// when there is none. Blocks on the file system; call it off the UI thread.
QString startFolder(const QString& missingPhoto, const QStringList& others);
// startFolder() on the folder-reading thread.
QCoro::Task<QString> startFolderAsync(QThreadPool& folderReads, QString missingPhoto, QStringList others);

}  // namespace image_files
