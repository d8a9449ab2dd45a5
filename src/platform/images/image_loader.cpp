#include "platform/images/image_loader.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/qtconcurrenttask.h>

#include <algorithm>
#include <cmath>

#include "platform/images/photo_decoders.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"

namespace {

QString cacheKey(const QString& filePath, QSize box) {
  return QStringLiteral("%1x%2|").arg(box.width()).arg(box.height()) + filePath;
}

}  // namespace

namespace {

// Converting here spares the UI thread a conversion on every paint.
QImage displayReady(QImage image) {
  const QImage::Format fast = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (image.format() != fast) image.convertTo(fast);
  return image;
}

}  // namespace

// Runs on a pool thread.
QImage ImageLoader::decodeFile(const QString& filePath, QSize box) {
  // Opening a FIFO or a device blocks for good, and nothing but a regular file holds a photo.
  if (!QFileInfo(filePath).isFile()) return {};
  // HEIF (HEIC, AVIF) and WebP go to their own decoders, by what the file holds whatever its name.
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const photo_decoders::Kind kind = photo_decoders::kindOf(file.peek(photo_decoders::headBytes));
  if (kind != photo_decoders::Kind::other) {
    QString error;
    QImage image;
    if (file.size() > photo_decoders::maxFileBytes) {
      error = QStringLiteral("the file is larger than %1 MB").arg(photo_decoders::maxFileBytes / (1024 * 1024));
    } else {
      const QByteArray bytes = file.read(photo_decoders::maxFileBytes);
      file.close();
      image = photo_decoders::decode(kind, bytes, box, {maxImagePixels, qint64(allocationLimitMb) * 1024 * 1024}, &error);
    }
    if (image.isNull()) {
      debug_console::print(QStringLiteral("Could not decode the photo %1: %2")
                               .arg(debug_console::quoted(QDir::toNativeSeparators(filePath)), error));
      return {};
    }
    return displayReady(std::move(image));
  }
  file.close();
  QImageReader reader(filePath);
  // A photo saved with the wrong extension still shows.
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (stored.isValid()) {
    if (qint64(stored.width()) * stored.height() > ImageLoader::maxImagePixels) return {};
    // The reader scales before it turns the image upright, so the target is given in stored orientation.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const QSize fitted = ImageLoader::fittedSize(upright, box);
    if (fitted != upright) reader.setScaledSize(turned ? fitted.transposed() : fitted);
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (!stored.isValid()) {
    const QSize fitted = ImageLoader::fittedSize(image.size(), box);
    if (fitted != image.size()) image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return displayReady(std::move(image));
}


ImageLoader::ImageLoader(Decoder decoder) : decoder_(decoder ? std::move(decoder) : Decoder(&ImageLoader::decodeFile)) {
  pool_.setMaxThreadCount(decodeThreads);
  cache_.setMaxCost(cacheBudgetKb);
  QImageReader::setAllocationLimit(allocationLimitMb);
  slowWatch_.setInterval(std::chrono::milliseconds(slowDecodeAfter / 4));
  connect(&slowWatch_, &QTimer::timeout, this, &ImageLoader::watchSlowDecodes);
}

ImageLoader::~ImageLoader() = default;

bool ImageLoader::isIdle() const {
  QMutexLocker lock(&mutex_);
  return inFlight_.isEmpty();
}

void ImageLoader::stopTakingWork() {
  stopped_ = true;
  slowWatch_.stop();
  pool_.clear();
}

bool ImageLoader::end(std::chrono::milliseconds bound) {
  stopTakingWork();
  // Decoder threads should be idle before the image plugins are unloaded.
  return pool_.waitForDone(int(bound.count()));
}

void ImageLoader::watchSlowDecodes() {
  const auto now = std::chrono::steady_clock::now();
  QMutexLocker lock(&mutex_);
  for (Running& r : running_) {
    if (r.slow || now - r.since < slowDecodeAfter || slowDecodes_ >= maxSlowDecodes) continue;
    r.slow = true;
    ++slowDecodes_;
    pool_.releaseThread();  // lets one more decode run beside the slow one
  }
  if (inFlight_.isEmpty()) slowWatch_.stop();
}

QSize ImageLoader::fittedSize(QSize imageSize, QSize box) {
  if (imageSize.isEmpty() || box.isEmpty()) return {};
  const double scale = std::min({1.0, double(box.width()) / imageSize.width(),
                                 double(box.height()) / imageSize.height()});
  if (scale >= 1.0) return imageSize;
  return {std::clamp(int(std::lround(imageSize.width() * scale)), 1, box.width()),
          std::clamp(int(std::lround(imageSize.height() * scale)), 1, box.height())};
}

std::optional<QImage> ImageLoader::cached(const QString& filePath, QSize box) const {
  QMutexLocker lock(&mutex_);
  if (const QImage* hit = cache_.object(cacheKey(filePath, box))) return *hit;
  return std::nullopt;
}

QCoro::Task<QImage> ImageLoader::load(QString filePath, QSize box) {
  if (auto hit = cached(filePath, box)) co_return *hit;
  if (filePath.isEmpty() || box.isEmpty()) co_return QImage();
  co_return co_await request(filePath, box, ++requestOrder_);
}

void ImageLoader::prefetch(const QString& filePath, QSize box) {
  if (filePath.isEmpty() || box.isEmpty() || cached(filePath, box)) return;
  // Below every load, so a photo wanted on screen now is never queued behind a guess.
  request(filePath, box, ++requestOrder_ - (1 << 30));
}

QFuture<QImage> ImageLoader::request(const QString& filePath, QSize box, int priority) {
  if (stopped_) return QtFuture::makeReadyFuture(QImage());
  const QString key = cacheKey(filePath, box);
  // Held until the future is listed, so the decoder cannot unlist it first.
  QMutexLocker lock(&mutex_);
  if (auto it = inFlight_.constFind(key); it != inFlight_.constEnd()) return *it;
  if (const QImage* hit = cache_.object(key)) return QtFuture::makeReadyFuture(*hit);
  // Newest first: the photos just scrolled into view matter more than those scrolled past.
  const Decoder& decoder = decoder_;
  QFuture<QImage> future = QtConcurrent::task([this, filePath, box, key, decoder] {
                             return decodeAndKeep(filePath, box, key, decoder);
                           })
                               .onThreadPool(pool_)
                               .withPriority(priority)
                               .spawn();
  inFlight_.insert(key, future);
  if (!slowWatch_.isActive()) slowWatch_.start();
  return future;
}

// Runs on a pool thread.
QImage ImageLoader::decodeAndKeep(const QString& filePath, QSize box, const QString& key, const Decoder& decoder) {
  {
    QMutexLocker lock(&mutex_);
    running_.insert(key, {std::chrono::steady_clock::now(), false});
  }
  QImage image = decoder(filePath, box);
  QMutexLocker lock(&mutex_);
  if (running_.take(key).slow) {
    --slowDecodes_;
    pool_.reserveThread();  // the pool is back to its own number of decoder threads
  }
  if (!image.isNull()) cache_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
  inFlight_.remove(key);
  return image;
}
