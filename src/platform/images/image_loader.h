#pragma once

#include <QCache>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// Decodes photos for display: off the UI thread, at the size they are shown, with their EXIF
// orientation applied, and keeps recent results in a memory-bounded cache.
// The app's services own the one in use; use it from the UI thread only.
class ImageLoader : public QObject {
  Q_OBJECT

 public:
  // Decodes a file fitted into a box; runs on a decoder thread.
  using Decoder = std::function<QImage(const QString& filePath, QSize box)>;
  // `decoder` in place of decodeFile, for a disk that answers as the real one does not.
  explicit ImageLoader(Decoder decoder = {});
  // Only after end() has returned true: a decoder thread still running would hold it up.
  ~ImageLoader() override;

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

  static QImage decodeFile(const QString& filePath, QSize box);

  static constexpr int decodeThreads = 2;
  // A decode running longer than this (a file on a hung network share) no longer holds a decoder
  // thread: another one takes its place, up to maxSlowDecodes of them at once.
  static constexpr std::chrono::milliseconds slowDecodeAfter{1000};
  static constexpr int maxSlowDecodes = 8;
  // How long the end of the app waits for decodes still running.
  static constexpr std::chrono::milliseconds exitWait{500};

  // True when no decode is queued or running.
  bool isIdle() const;
  // Drops the decodes not yet started and answers later requests with a null image at once.
  void stopTakingWork();
  // Waits at most `bound` for the decodes still running; false when one did not end in time
  // (a file on a hung share), and then the loader must be left to the end of the process.
  bool end(std::chrono::milliseconds bound);
  static constexpr int cacheBudgetKb = 256 * 1024;
  // Larger than any camera's photo; a header claiming more is refused before decoding.
  static constexpr qint64 maxImagePixels = 16384LL * 16384;
  // Backstop for formats that decode at full size before scaling (PNG, GIF).
  static constexpr int allocationLimitMb = 512;

 private:
  QFuture<QImage> request(const QString& filePath, QSize box, int priority);
  QImage decodeAndKeep(const QString& filePath, QSize box, const QString& key, const Decoder& decoder);
  void watchSlowDecodes();

  struct Running {
    std::chrono::steady_clock::time_point since;
    bool slow = false;  // its decoder thread has been given back to the pool
  };

  QThreadPool pool_;
  // The decoder threads store their results themselves: a result handed over through a queued
  // call could still be on its way when the application is torn down, and Qt 6.4 deadlocks
  // discarding it.
  mutable QMutex mutex_;
  mutable QCache<QString, QImage> cache_;
  QHash<QString, QFuture<QImage>> inFlight_;
  QHash<QString, Running> running_;  // by cache key, under mutex_
  int slowDecodes_ = 0;
  const Decoder decoder_;
  QTimer slowWatch_;
  int requestOrder_ = 0;
  bool stopped_ = false;
};
