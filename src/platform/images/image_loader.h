#pragma once

#include <QCache>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DecodeBudget;

// Decodes photos for display: off the UI thread, at the size they are shown, with their EXIF
// orientation applied, and keeps recent results in a memory-bounded cache.
// Requests wait in one queue, most wanted first, and at most decodeThreads decode at once; a
// request whose askers are all gone is dropped before it starts. A photo that failed is not
// decoded again while it stays the same file, and the console hears of it once.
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

  // How much a request is wanted; the queue starts the most wanted first, the newest first among
  // equals (the photos just scrolled into view matter more than those scrolled past).
  enum class Priority {
    offScreen,  // a tile outside the visible part of a grid
    ahead,      // decoded ahead of time, in case it is shown
    next,       // the next photo of a show
    onScreen,   // shown now
  };

  // Decoded image of filePath (a file path or a ":/" resource path) fitted into box (device pixels),
  // never enlarged; a null image when the file is missing, unreadable, not an image or too large.
  // `asker` (optional) is the object that wants it: once every asker of a request is gone, or has
  // withdrawn it, the request is dropped if it has not started, and a null image comes at once.
  // Decodes off the UI thread; resumes the caller on the UI thread.
  QCoro::Task<QImage> load(QString filePath, QSize box, Priority priority = Priority::onScreen, const QObject* asker = nullptr);
  // load() that tells a dropped request (nullopt) from a file that holds no photo (a null image).
  QCoro::Task<std::optional<QImage>> fetch(QString filePath, QSize box, Priority priority, const QObject* asker);
  // The cached result if it is already decoded, else nullopt; never decodes.
  std::optional<QImage> cached(const QString& filePath, QSize box) const;
  // Starts decoding in the background so a later load()/cached() finds it ready.
  void prefetch(const QString& filePath, QSize box, Priority priority = Priority::ahead, const QObject* asker = nullptr);
  // `asker` no longer wants filePath at box: dropped if nobody else does and it has not started.
  void withdraw(const QString& filePath, QSize box, const QObject* asker);

  // imageSize scaled to fit inside box keeping its proportions, never enlarged.
  static QSize fittedSize(QSize imageSize, QSize box);

  // Decodes a file for box within the decode budget; on failure a null image and, when `error` is
  // given, why (one line for the console), or an empty error when there is no regular file there.
  static QImage decodeFile(const QString& filePath, QSize box, QString* error = nullptr);

  static constexpr int decodeThreads = 2;
  // A decode still reading its file after this long (a file on a hung network share) no longer
  // holds a decoder thread: another one takes its place, up to maxSlowDecodes of them at once.
  // However many wait on their files, at most decodeThreads decode at once in the process.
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

  // What decoded photos hold at most: this cache, beside the few photos the screens show (each at
  // most a screen's size, the TV's included).
  static constexpr int cacheBudgetKb = 128 * 1024;
  // Larger than any camera's photo; a header claiming more is refused before decoding.
  static constexpr qint64 maxImagePixels = 16384LL * 16384;
  // What one decode may allocate (a 48-megapixel phone HEIC needs about 280 MB), and what all
  // the decodes in flight may allocate together; both counted before anything is allocated.
  static constexpr int allocationLimitMb = 320;
  static constexpr int decodeCeilingMb = 384;
  // The one budget of the process's decodes.
  static DecodeBudget& budget();

  // Requests waiting to start; for the tests of the queue.
  int waiting() const;

 private:
  struct Job;
  struct Identity {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const Identity&) const = default;
  };
  using Decoding = std::function<QImage(const QString& filePath, QSize box, QString* error)>;

  QFuture<std::optional<QImage>> request(const QString& filePath, QSize box, Priority priority, const QObject* asker);
  void startWorkers();
  void runJobs();
  std::shared_ptr<Job> nextJob();  // under mutex_
  QImage decodeOnce(const Job& job);
  void forget(const std::shared_ptr<Job>& job);  // under mutex_: drops a job not yet started
  void watchAsker(const QObject* asker);
  void askerGone(const QObject* asker);
  void watchSlowDecodes();

  QThreadPool pool_;
  // The decoder threads store their results themselves: a result handed over through a queued
  // call could still be on its way when the application is torn down, and Qt 6.4 deadlocks
  // discarding it.
  mutable QMutex mutex_;
  mutable QCache<QString, QImage> cache_;
  QHash<QString, std::shared_ptr<Job>> jobs_;  // waiting or running, by cache key
  QHash<QString, Identity> failed_;            // by path: the file as it was when it failed
  QSet<QString> toldMissing_;                  // paths the console has heard are not there
  int workers_ = 0;
  int slowDecodes_ = 0;
  const Decoding decoder_;
  QTimer slowWatch_;
  QSet<const QObject*> askers_;  // UI thread only: askers whose end is watched
  int requestOrder_ = 0;
  std::atomic<bool> stopped_ = false;  // read by the decoder threads too
};
