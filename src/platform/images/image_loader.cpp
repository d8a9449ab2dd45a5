/*
 * Decodes photos on a small thread pool behind a queue and a cache. request() joins or creates the
 * Job for a path and box, and startWorkers() adds threads that run runJobs(), which takes jobs
 * from nextJob(), decodes them with the mutex released, caches the image and finishes the promise.
 * mutex_ guards the jobs, the cache, the records of failures and the worker counts. A timer lends
 * extra threads while decodes are stuck reading. Before destruction, end() must drop the waiting
 * jobs and see the running ones finish.
 */
#include "platform/images/image_loader.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPromise>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/images/image_loader_detail.h"
#include "platform/system/debug_console.h"

namespace {

// Each size of a photo is an entry of its own, as in 800x600|/a.jpg. The path is appended, not
// passed to arg(), so a percent sign in it stays as it is.
QString cacheKey(const QString& filePath, QSize box) {
  return QStringLiteral("%1x%2|").arg(box.width()).arg(box.height()) + filePath;
}

// Decoded pixels go back to the system when they are freed: glibc otherwise raises its mmap
// threshold after the first large free, and later photos' planes stay in its heaps for good.
void returnLargeBlocksToTheSystem() {
#ifdef __GLIBC__
  static std::once_flag once;
  // Setting the thresholds by hand switches off glibc's own adjustment. They hold for the whole
  // process, so once is enough for any number of loaders.
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
  });
#endif
}

}  // namespace

// One job stands for all the asks for one cache key. key, path and box stay fixed once it is
// queued, so the decoder reads them without the lock; the fields that change are guarded by
// mutex_, except the atomic reading. The promise is finished by forget() if the job has not
// started, otherwise by runJobs().
struct ImageLoader::Job {
  QString key, path;
  QSize box;
  Priority priority = Priority::onScreen;
  int order = 0;
  // The objects that want it (compared, never touched), and the askers that gave none.
  QList<const QObject*> askers;
  // Not lowered again: such an ask can't be withdrawn, so it keeps the job queued until it runs or
  // the loader stops.
  int unnamed = 0;
  QPromise<std::optional<QImage>> promise;
  QFuture<std::optional<QImage>> future;
  bool started = false;
  bool slow = false;  // its decoder thread has been lent to another decode
  std::chrono::steady_clock::time_point since;
  std::atomic<bool> reading{true};
};

ImageLoader::ImageLoader(Decoder decoder)
    : decoder_(decoder ? Decoding([decoder](const QString& path, QSize box, QString*) { return decoder(path, box); })
                       : Decoding([](const QString& path, QSize box, QString* error) { return decodeFile(path, box, error); })) {
  returnLargeBlocksToTheSystem();
  pool_.setMaxThreadCount(decodeThreads);
  cache_.setMaxCost(cacheBudgetKb);
  QImageReader::setAllocationLimit(allocationLimitMb);
  // A check each 250 ms, so a stuck decode is noticed roughly 1 to 1.25 seconds after it began.
  slowWatch_.setInterval(std::chrono::milliseconds(slowDecodeAfter / 4));
  connect(&slowWatch_, &QTimer::timeout, this, &ImageLoader::watchSlowDecodes);
}

ImageLoader::~ImageLoader() = default;

bool ImageLoader::isIdle() const {
  QMutexLocker lock(&mutex_);
  return jobs_.isEmpty();
}

int ImageLoader::waiting() const {
  QMutexLocker lock(&mutex_);
  return int(std::count_if(jobs_.cbegin(), jobs_.cend(), [](const auto& job) { return !job->started; }));
}

void ImageLoader::stopTakingWork() {
  stopped_ = true;
  slowWatch_.stop();
  QMutexLocker lock(&mutex_);
  // A copy of the list, because forget() removes entries from jobs_. Jobs already started are left
  // to finish.
  const auto all = jobs_.values();
  for (const auto& job : all) forget(job);
}

bool ImageLoader::end(std::chrono::milliseconds bound) {
  stopTakingWork();
  // Decoder threads should be idle before the image plugins are unloaded.
  return pool_.waitForDone(int(bound.count()));
}

QSize ImageLoader::fittedSize(QSize imageSize, QSize box) {
  if (imageSize.isEmpty() || box.isEmpty()) return {};
  // A 4000x3000 photo in an 800x800 box gets min(1, 0.2, 0.267) = 0.2, so 800x600. The clamp below
  // keeps thin images visible: 10000x1 in 100x100 would round to a height of 0 and gets 1.
  const double scale = std::min({1.0, double(box.width()) / imageSize.width(),
                                 double(box.height()) / imageSize.height()});
  if (scale >= 1.0) return imageSize;
  return {std::clamp(int(std::lround(imageSize.width() * scale)), 1, box.width()),
          std::clamp(int(std::lround(imageSize.height() * scale)), 1, box.height())};
}

std::optional<QImage> ImageLoader::cached(const QString& filePath, QSize box) const {
  QMutexLocker lock(&mutex_);
  // The image is copied out under the lock, since a decoder thread's insert may evict the entry
  // right after. The copy shares its pixels.
  if (const QImage* hit = cache_.object(cacheKey(filePath, box))) return *hit;
  return std::nullopt;
}

QCoro::Task<std::optional<QImage>> ImageLoader::fetch(QString filePath, QSize box, Priority priority, const QObject* asker) {
  if (auto hit = cached(filePath, box)) co_return *hit;
  if (filePath.isEmpty() || box.isEmpty()) co_return QImage();
  co_return co_await request(filePath, box, priority, asker);
}

QCoro::Task<QImage> ImageLoader::load(QString filePath, QSize box, Priority priority, const QObject* asker) {
  QCoro::Task<std::optional<QImage>> fetching = fetch(std::move(filePath), box, priority, asker);
  const std::optional<QImage> image = co_await std::move(fetching);
  co_return image.value_or(QImage());
}

void ImageLoader::prefetch(const QString& filePath, QSize box, Priority priority, const QObject* asker) {
  if (filePath.isEmpty() || box.isEmpty() || cached(filePath, box)) return;
  // The future is dropped on purpose: the result is picked up from the cache.
  request(filePath, box, priority, asker);
}

QFuture<std::optional<QImage>> ImageLoader::request(const QString& filePath, QSize box, Priority priority, const QObject* asker) {
  if (stopped_) return QtFuture::makeReadyFuture(std::optional<QImage>(QImage()));
  const QString key = cacheKey(filePath, box);
  if (asker) watchAsker(asker);
  QMutexLocker lock(&mutex_);
  // Looked up again under the lock: a decode may have ended since the caller's own look, and its
  // job is then gone from jobs_.
  if (const QImage* hit = cache_.object(key)) return QtFuture::makeReadyFuture(std::optional<QImage>(*hit));
  std::shared_ptr<Job>& job = jobs_[key];
  if (!job) {
    job = std::make_shared<Job>();
    job->key = key;
    job->path = filePath;
    job->box = box;
    job->priority = priority;
    job->future = job->promise.future();
    job->promise.start();
  }
  // Asked again: as wanted as its most wanted asker, and as new as the latest ask.
  job->priority = std::max(job->priority, priority);
  job->order = ++requestOrder_;
  if (asker) {
    if (!job->askers.contains(asker)) job->askers.append(asker);
  } else {
    ++job->unnamed;
  }
  // Taken before unlocking: job refers to an entry of jobs_, which a decoder thread may remove
  // once the lock is free.
  const QFuture<std::optional<QImage>> future = job->future;
  startWorkers();
  lock.unlock();
  if (!slowWatch_.isActive()) slowWatch_.start();
  return future;
}

void ImageLoader::withdraw(const QString& filePath, QSize box, const QObject* asker) {
  QMutexLocker lock(&mutex_);
  const auto it = jobs_.constFind(cacheKey(filePath, box));
  if (it == jobs_.constEnd()) return;
  // A pointer of its own, because forget() removes the entry that the iterator points to.
  const std::shared_ptr<Job> job = *it;
  job->askers.removeAll(asker);
  if (!job->started && job->askers.isEmpty() && job->unnamed == 0) forget(job);
}

void ImageLoader::watchAsker(const QObject* asker) {
  // One connection per asker is enough. askerGone() takes the address out again, so a later object
  // at the same address is watched afresh.
  if (askers_.contains(asker)) return;
  askers_.insert(asker);
  connect(asker, &QObject::destroyed, this, [this, asker] { askerGone(asker); });
}

void ImageLoader::askerGone(const QObject* asker) {
  askers_.remove(asker);
  QMutexLocker lock(&mutex_);
  const auto all = jobs_.values();
  for (const auto& job : all) {
    if (job->askers.removeAll(asker) == 0) continue;
    if (!job->started && job->askers.isEmpty() && job->unnamed == 0) forget(job);
  }
}

// The caller must hold its own shared pointer, not a reference into jobs_, which would dangle
// after the removal. The nullopt tells fetch() that the request was dropped, not that the photo
// failed.
void ImageLoader::forget(const std::shared_ptr<Job>& job) {
  if (job->started) return;
  jobs_.remove(job->key);
  job->promise.addResult(std::nullopt);
  job->promise.finish();
}

// Called under mutex_. Workers are counted before their threads run, so calls in quick succession
// don't start too many: with 5 jobs waiting, 1 worker and no slow decode, min(5, 2 - 1) starts one
// more.
void ImageLoader::startWorkers() {
  const int allowed = decodeThreads + slowDecodes_;
  const int waitingJobs = int(std::count_if(jobs_.cbegin(), jobs_.cend(), [](const auto& job) { return !job->started; }));
  for (int more = std::min(waitingJobs, allowed - workers_); more > 0; --more) {
    ++workers_;
    pool_.start([this] { runJobs(); });
  }
}

std::shared_ptr<ImageLoader::Job> ImageLoader::nextJob() {
  std::shared_ptr<Job> best;
  for (const auto& job : std::as_const(jobs_)) {
    if (job->started) continue;
    // Priority decides first, then the later ask. Order numbers differ between jobs, so there are
    // no ties.
    if (!best || std::pair(job->priority, job->order) > std::pair(best->priority, best->order)) best = job;
  }
  return best;
}

// Runs on a decoder thread: takes the most wanted waiting request until none is left.
void ImageLoader::runJobs() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      QMutexLocker lock(&mutex_);
      // A worker too many leaves here once a slow decode has ended. The count drops under the same
      // lock that found no job, so a request arriving next sees the free place and starts a
      // worker.
      if (workers_ > decodeThreads + slowDecodes_ || !(job = nextJob())) {
        --workers_;
        return;
      }
      job->started = true;
      job->since = std::chrono::steady_clock::now();
    }
    image_loader_detail::markReading(&job->reading);
    const QImage image = decodeOnce(*job);
    image_loader_detail::markReading(nullptr);
    {
      QMutexLocker lock(&mutex_);
      // Undoes what watchSlowDecodes() did for this job: one count and one lent thread.
      if (job->slow) {
        --slowDecodes_;
        pool_.reserveThread();  // the pool is back to its own number of decoder threads
      }
      // The cost is in KB, as is the cache's limit: 1920x1080 at 4 bytes a pixel costs 8100 of
      // 131072. Storing the image and removing the job under one lock leaves no gap in which a new
      // request would decode it again.
      if (!image.isNull()) cache_.insert(job->key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
      jobs_.remove(job->key);
    }
    job->promise.addResult(std::optional<QImage>(image));
    job->promise.finish();
  }
}

// Runs on a decoder thread.
QImage ImageLoader::decodeOnce(const Job& job) {
  // The file as it is now: a photo that failed stays failed until it is replaced or changed.
  const QFileInfo info(job.path);
  const bool isFile = info.isFile();
  // Read before decoding, so a file replaced during a failing decode no longer matches and is
  // tried again.
  const Identity identity = isFile ? Identity{info.size(), info.lastModified()} : Identity{};
  {
    QMutexLocker lock(&mutex_);
    // A path without a record gives size -1, which no real file has. The record is by path, so a
    // failure at one box size counts for the others too.
    if (isFile && failed_.value(job.path) == identity) return {};
  }
  QString error;
  const QImage image = decoder_(job.path, job.box, &error);
  QMutexLocker lock(&mutex_);
  if (!image.isNull()) {
    // Forgetting both records lets a later failure reach the console again.
    failed_.remove(job.path);
    toldMissing_.remove(job.path);
    return image;
  }
  // A decode that ends after the app's end began (one stuck on a hung share) tells nobody.
  if (stopped_) return {};
  if (error.isEmpty() && !isFile && info.exists()) error = QStringLiteral("it is not a regular file");
  const QString path = debug_console::quoted(QDir::toNativeSeparators(job.path));
  if (isFile) {
    failed_.insert(job.path, identity);
    debug_console::print(QStringLiteral("Could not decode the photo %1: %2")
                             .arg(path, error.isEmpty() ? QStringLiteral("it cannot be decoded") : error));
  } else if (!toldMissing_.contains(job.path) && !job.path.isEmpty()) {
    // Not remembered: the host may put the photo back while the app runs.
    toldMissing_.insert(job.path);
    debug_console::print(QStringLiteral("Could not decode the photo %1: %2")
                             .arg(path, error.isEmpty() ? QStringLiteral("there is no file by that name") : error));
  }
  return {};
}

void ImageLoader::watchSlowDecodes() {
  const auto now = std::chrono::steady_clock::now();
  QMutexLocker lock(&mutex_);
  for (const auto& job : std::as_const(jobs_)) {
    if (!job->started || job->slow || !job->reading || now - job->since < slowDecodeAfter || slowDecodes_ >= maxSlowDecodes)
      continue;
    job->slow = true;
    ++slowDecodes_;
    pool_.releaseThread();  // lets one more decode run beside the one waiting on its file
  }
  startWorkers();
  // The next request() starts the timer again.
  if (jobs_.isEmpty()) slowWatch_.stop();
}
