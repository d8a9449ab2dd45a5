#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "model/photo_model.h"

// Helpers shared by the photo benchmarks: realistic large JPEGs, waiting on the event loop,
// and the process's memory figures.
namespace bench {

// A photo-like picture: smooth gradients with fine noise, which a JPEG encoder cannot squeeze
// much more than it would a real photo.
inline QImage photoLike(QSize size, int seed) {
  QImage image(size, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int n = int(rng.bounded(48)) - 24;
      const int r = 255 * x / size.width(), g = 255 * y / size.height(), b = (seed * 37 + (x ^ y)) & 255;
      line[x] = qRgb(qBound(0, r + n, 255), qBound(0, g + n, 255), qBound(0, b + n, 255));
    }
  }
  return image;
}

// Distinct photo k of a benchmark's set: a 12 MP photo-like JPEG (quality 90) named photoNN.jpg in
// `dir`, written the first time it is asked for and reused by later runs.
inline QString twelveMegapixelPhoto(const QDir& dir, int k) {
  const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(k, 2, 10, QLatin1Char('0')));
  if (!QFile::exists(path)) photoLike({4000, 3000}, k).save(path, "JPG", 90);
  return path;
}

// `count` photo paths in the temporary folder `folderName`: links named linkNNNN.jpg to `distinct`
// 12 MP photos, so a thousand-photo set costs the disk only `distinct` files.
inline QStringList linkedTwelveMegapixelPhotos(const QString& folderName, int count, int distinct) {
  QDir dir(QDir::temp().filePath(folderName));
  dir.mkpath(".");
  QStringList paths;
  for (int k = 0; k < count; ++k) {
    const QString source = twelveMegapixelPhoto(dir, k % distinct);
    paths << dir.filePath(QStringLiteral("link%1.jpg").arg(k, 4, 10, QLatin1Char('0')));
    if (!QFileInfo::exists(paths.last())) QFile::link(source, paths.last());
  }
  return paths;
}

// `count` sets of `photos` Windows-style paths each, named "セット N".
inline QList<PhotoModelPtr> manySets(int count, int photos) {
  QList<PhotoModelPtr> list;
  for (int s = 0; s < count; ++s) {
    QStringList paths;
    for (int p = 0; p < photos; ++p)
      paths.append(QStringLiteral("C:\\Users\\hanako\\Pictures\\2024\\夏休み\\set%1\\IMG_%2.jpg").arg(s).arg(p, 4, 10, QLatin1Char('0')));
    list.append(std::make_shared<PhotoModel>(QStringLiteral("セット %1").arg(s), paths));
  }
  return list;
}

// Asks the kernel to forget the file's cached pages, so the next read comes from the disk.
inline void dropFromPageCache(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// Runs the event loop until done() holds; false after timeoutMs.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // keeps WaitForMoreEvents from sleeping past the deadline
  wake.start(std::min(timeoutMs, 50));
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// A "Vm..." line of /proc/self/status, in kilobytes.
inline long statusKb(const char* field) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLong();
  return -1;
}

// Starts the peak (VmHWM) afresh from the current resident size.
inline void resetPeakMemory() {
  QFile clearRefs("/proc/self/clear_refs");
  if (clearRefs.open(QIODevice::WriteOnly)) clearRefs.write("5");
}

inline double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values.isEmpty() ? 0 : values[values.size() / 2];
}

}  // namespace bench
