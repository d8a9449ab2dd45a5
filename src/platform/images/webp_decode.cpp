// WebP through libwebp, within the decode budget: a lossy image decoded straight at the shown
// size, a lossless one (which libwebp holds whole whatever the output size) only when its whole
// size fits, and an animation as its first frame drawn on a canvas of the shown size, whatever
// size the canvas claims.
#include <QPainter>

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>

#include "platform/images/image_loader.h"
#include "platform/images/photo_decoders_detail.h"

namespace photo_decoders::detail {

namespace {

// libwebp writes B, G, R, A in memory order, which is Qt's ARGB32 on a little-endian machine.
constexpr WEBP_CSP_MODE opaqueMode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
constexpr WEBP_CSP_MODE premultipliedMode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_bgrA : MODE_Argb;

struct Demuxer {
  WebPDemuxer* demuxer = nullptr;
  ~Demuxer() { WebPDemuxDelete(demuxer); }
};

// What libwebp holds while it decodes a bitstream of `stored` pixels: a lossless (or unknown)
// one keeps its whole image of 32-bit pixels and a few rows beside it; a lossy one keeps rows
// of macroblocks, and its alpha plane whole (twice when that plane is itself lossless).
qint64 decoderBytes(const WebPBitstreamFeatures& f) {
  const qint64 pixels = qint64(f.width) * f.height;
  const qint64 rows = qint64(f.width) * 64 * 4;
  if (f.format != 1) return pixels * 4 + pixels / 2 + rows;
  return (f.has_alpha ? 2 * pixels : 0) + rows;
}

// One bitstream (a still image, or an animation's frame) decoded to `target` pixels.
QImage decodeStream(const uint8_t* data, size_t size, const WebPBitstreamFeatures& f, QSize target, QString* error) {
  QImage image(target, f.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) {
    *error = QStringLiteral("out of memory");
    return {};
  }
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    *error = QStringLiteral("the WebP decoder is not the one the app was built with");
    return {};
  }
  if (target != QSize(f.width, f.height)) {
    config.options.use_scaling = 1;
    config.options.scaled_width = target.width();
    config.options.scaled_height = target.height();
  }
  // A second thread filters one row of macroblocks while the next is decoded.
  config.options.use_threads = 1;
  config.output.colorspace = f.has_alpha ? premultipliedMode : opaqueMode;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.bits();
  config.output.u.RGBA.stride = int(image.bytesPerLine());
  config.output.u.RGBA.size = size_t(image.sizeInBytes());
  const VP8StatusCode status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    *error = QStringLiteral("the WebP data is damaged or cut short (status %1)").arg(int(status));
    return {};
  }
  return image;
}

// An animation's first frame, on its canvas scaled to fit `box` (in the stored orientation).
QImage firstFrame(WebPDemuxer* demuxer, QSize box, qint64 fileBytes, const Limits& limits, QString* error) {
  const QSize canvas(int(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH)), int(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT)));
  WebPIterator frame;
  if (canvas.isEmpty() || !WebPDemuxGetFrame(demuxer, 1, &frame)) {
    *error = QStringLiteral("the animation's first frame cannot be decoded");
    return {};
  }
  struct Release {
    WebPIterator* frame;
    ~Release() { WebPDemuxReleaseIterator(frame); }
  } release{&frame};
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) != VP8_STATUS_OK ||
      features.width != frame.width || features.height != frame.height) {
    *error = QStringLiteral("the animation's first frame is damaged");
    return {};
  }
  const QSize shownCanvas = ImageLoader::fittedSize(canvas, box);
  const double sx = double(shownCanvas.width()) / canvas.width(), sy = double(shownCanvas.height()) / canvas.height();
  const QRect place(int(std::lround(frame.x_offset * sx)), int(std::lround(frame.y_offset * sy)),
                    std::max(1, int(std::lround(frame.width * sx))), std::max(1, int(std::lround(frame.height * sy))));
  const qint64 needed = decoderBytes(features) + pixelBytes(place.size()) + 3 * pixelBytes(shownCanvas) + fileBytes;
  if (!fits(QSize(frame.width, frame.height), needed, limits, error)) return {};
  if (limits.reserve) limits.reserve(needed);
  const QImage pixels = decodeStream(frame.fragment.bytes, frame.fragment.size, features, place.size(), error);
  if (pixels.isNull()) return {};
  // The canvas starts transparent, as libwebp's own animation decoder starts it.
  QImage out(shownCanvas, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) {
    *error = QStringLiteral("out of memory");
    return {};
  }
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.drawImage(place.topLeft(), pixels);
  painter.end();
  return out;
}

}  // namespace

QImage decodeWebp(const QByteArray& bytes, QSize box, const Limits& limits, QString* error) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t size = size_t(bytes.size());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
    *error = QStringLiteral("not a WebP image (or a damaged one)");
    return {};
  }
  const QSize stored(features.width, features.height);

  const WebPData whole{data, size};
  Demuxer demux{WebPDemux(&whole)};
  int orientation = 1;
  if (demux.demuxer) {
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux.demuxer, "EXIF", 1, &chunk)) {
      orientation = exifOrientation(QByteArray::fromRawData(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size)));
      WebPDemuxReleaseChunkIterator(&chunk);
    }
  }
  const bool turned = orientation >= 5;

  if (features.has_animation) {
    if (!demux.demuxer) {
      *error = QStringLiteral("the animation's container is damaged");
      return {};
    }
    const QImage frame = firstFrame(demux.demuxer, turned ? box.transposed() : box, qint64(size), limits, error);
    return frame.isNull() ? QImage() : upright(frame, orientation);
  }

  // Decoded straight at the shown size, in the stored orientation, then turned.
  const QSize shown = turned ? stored.transposed() : stored;
  const QSize fitted = ImageLoader::fittedSize(shown, box);
  const QSize target = turned ? fitted.transposed() : fitted;
  const qint64 needed = decoderBytes(features) + 2 * pixelBytes(target) + qint64(size);
  if (!fits(stored, needed, limits, error)) return {};
  if (limits.reserve) limits.reserve(needed);
  const QImage image = decodeStream(data, size, features, target, error);
  return image.isNull() ? QImage() : upright(image, orientation);
}

}  // namespace photo_decoders::detail
