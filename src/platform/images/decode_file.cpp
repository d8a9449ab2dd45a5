// One file decoded for the screen within the decode budget: read whole, then decoded by
// libheif, libwebp or Qt's readers by what it holds.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSemaphore>

#include <algorithm>
#include <cmath>

#include "platform/images/decode_budget.h"
#include "platform/images/image_loader.h"
#include "platform/images/image_loader_detail.h"
#include "platform/images/photo_decoders.h"
#include "platform/images/photo_decoders_detail.h"

namespace {

thread_local std::atomic<bool>* readingFlag = nullptr;

// Converting here spares the UI thread a conversion on every paint.
QImage displayReady(QImage image) {
  const QImage::Format fast = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (image.format() != fast) image.convertTo(fast);
  return image;
}

// The size Qt's JPEG reader decodes at for `fitted`: libjpeg scales by eighths inside the DCT.
QSize jpegDecodedSize(QSize stored, QSize fitted) {
  const int eighths = std::clamp(int(std::ceil(8.0 * std::max(double(fitted.width()) / stored.width(),
                                                               double(fitted.height()) / stored.height()))), 1, 8);
  return {(stored.width() * eighths + 7) / 8, (stored.height() * eighths + 7) / 8};
}

// JPEG, PNG and the other formats Qt reads, from the file's bytes.
QImage decodeWithQt(QByteArray& bytes, QSize box, const photo_decoders::Limits& limits, QString* error) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (!stored.isValid()) {
    // No size before reading (rare formats): the reader's own allocation limit bounds it, and the
    // decode takes the whole of one decode's budget.
    if (limits.reserve) limits.reserve(limits.maxDecodeBytes);
    QImage image = reader.read();
    if (image.isNull()) {
      *error = QStringLiteral("not an image the app can show (%1)").arg(reader.errorString());
      return {};
    }
    const QSize fitted = ImageLoader::fittedSize(image.size(), box);
    if (fitted != image.size()) image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
  }
  // The reader scales before it turns the image upright, so the target is given in stored orientation.
  const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
  const QSize upright = turned ? stored.transposed() : stored;
  const QSize fitted = ImageLoader::fittedSize(upright, box);
  const QSize target = turned ? fitted.transposed() : fitted;
  // What the reader holds: the whole image in its own format (a JPEG at its DCT-scaled size), a
  // copy of four bytes a pixel when it must be converted before it is scaled, the scaled image
  // and its upright turn.
  const bool jpeg = reader.format() == "jpeg" || reader.format() == "jpg";
  const QSize decoded = jpeg ? jpegDecodedSize(stored, target) : stored;
  const int depth = std::max(32, int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel()));
  const qint64 pixels = qint64(decoded.width()) * decoded.height();
  const qint64 needed = pixels * depth / 8 + (target != decoded ? pixels * 4 : 0) + 2 * photo_decoders::detail::pixelBytes(target) + bytes.size();
  if (!photo_decoders::detail::fits(stored, needed, limits, error)) return {};
  if (limits.reserve) limits.reserve(needed);
  if (target != stored) reader.setScaledSize(target);
  QImage image = reader.read();
  if (image.isNull()) *error = QStringLiteral("not an image the app can show (%1)").arg(reader.errorString());
  return image;
}

}  // namespace

namespace image_loader_detail {

void markReading(std::atomic<bool>* flag) { readingFlag = flag; }

void fileRead() {
  if (readingFlag) readingFlag->store(false);
}

}  // namespace image_loader_detail

DecodeBudget& ImageLoader::budget() {
  static DecodeBudget budget(qint64(allocationLimitMb) * 1024 * 1024, qint64(decodeCeilingMb) * 1024 * 1024);
  return budget;
}

// Runs on a decoder thread.
QImage ImageLoader::decodeFile(const QString& filePath, QSize box, QString* error) {
  QString ignored;
  if (!error) error = &ignored;
  error->clear();
  // Opening a FIFO or a device blocks for good, and nothing but a regular file holds a photo.
  const QFileInfo info(filePath);
  if (!info.isFile()) {
    if (info.exists()) *error = QStringLiteral("it is not a regular file");
    return {};
  }
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    return {};
  }
  const qint64 size = file.size();
  if (size > photo_decoders::maxFileBytes) {
    *error = QStringLiteral("the file is larger than %1 MB").arg(photo_decoders::maxFileBytes / (1024 * 1024));
    return {};
  }
  QByteArray bytes = file.read(size);
  file.close();
  image_loader_detail::fileRead();
  if (bytes.size() != size) {
    *error = QStringLiteral("the file cannot be read whole (%1)").arg(file.errorString());
    return {};
  }

  // However many decoder threads wait on their files, only this many decode at once.
  static QSemaphore decoding(decodeThreads);
  decoding.acquire();
  const QSemaphoreReleaser slot(decoding);
  DecodeBudget::Hold hold;
  photo_decoders::Limits limits{maxImagePixels, budget().perDecode(), [&hold](qint64 bytes) { hold = budget().take(bytes); }};
  const photo_decoders::Kind kind = photo_decoders::kindOf(bytes.left(photo_decoders::headBytes));
  QImage image = kind == photo_decoders::Kind::other ? decodeWithQt(bytes, box, limits, error)
                                                     : photo_decoders::decode(kind, bytes, box, limits, error);
  if (image.isNull()) {
    if (error->isEmpty()) *error = QStringLiteral("it cannot be decoded");
    return {};
  }
  return displayReady(std::move(image));
}
