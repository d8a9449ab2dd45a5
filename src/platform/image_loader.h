#pragma once

#include <QCache>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <optional>

// Decodes photos for display: off the UI thread, at the size they are shown, with their EXIF
// orientation applied, and keeps recent results in a memory-bounded cache.
// One per process; use it from the UI thread only.
class ImageLoader : public QObject {
  Q_OBJECT

 public:
  static ImageLoader& instance();

  // Decoded image of filePath (a file path or a ":/" resource path) fitted into box (device pixels),
  // never enlarged; a null image when the file is missing, unreadable, not an image or too large.
  // Decodes off the UI thread; resumes the caller on the UI thread.
  QCoro::Task<QImage> load(QString filePath, QSize box);
  // The cached result if it is already decoded, else nullopt; never decodes.
  std::optional<QImage> cached(const QString& filePath, QSize box) const;
  // Starts decoding in the background so a later load()/cached() finds it ready.
  void prefetch(const QString& filePath, QSize box);

  // imageSize scaled to fit inside box keeping its proportions, never enlarged.
  static QSize fittedSize(QSize imageSize, QSize box);

  static constexpr int decodeThreads = 2;
  static constexpr int cacheBudgetKb = 256 * 1024;
  // Larger than any camera's photo; a header claiming more is refused before decoding.
  static constexpr qint64 maxImagePixels = 16384LL * 16384;
  // Backstop for formats that decode at full size before scaling (PNG, GIF).
  static constexpr int allocationLimitMb = 512;

 private:
  ImageLoader();
  QFuture<QImage> request(const QString& filePath, QSize box, int priority);
  static void shutDown();

  QThreadPool pool_;
  mutable QCache<QString, QImage> cache_;
  QHash<QString, QFuture<QImage>> inFlight_;
  int requestOrder_ = 0;
};
