#include "platform/images/photo_decoders.h"

#include <QColorSpace>
#include <QTransform>
#include <QtEndian>

#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/images/image_loader.h"

namespace photo_decoders {

namespace {

// The brands of the HEIF family that libheif decodes here: HEVC images and sequences, AV1 ones,
// and the generic image brands.
bool isHeifBrand(const QByteArray& brand) {
  static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs",
                                       "mif1", "msf1", "mif2", "avif", "avis"};
  return std::any_of(std::begin(brands), std::end(brands), [&](const char* b) { return brand == b; });
}

QString heifError(const heif_error& error) { return QString::fromUtf8(error.message ? error.message : "unknown error"); }

// libheif's decoders are registered once for the process, and stay until its end.
void initHeifOnce() {
  static std::once_flag once;
  std::call_once(once, [] { heif_init(nullptr); });
}

template <typename T, void (*release)(T*)>
struct Releaser {
  void operator()(T* p) const {
    if (p) release(p);
  }
};
void releaseHandle(heif_image_handle* h) { heif_image_handle_release(h); }
void releaseImage(heif_image* i) { heif_image_release(i); }
using Context = std::unique_ptr<heif_context, Releaser<heif_context, heif_context_free>>;
using Handle = std::unique_ptr<heif_image_handle, Releaser<heif_image_handle, releaseHandle>>;
using Image = std::unique_ptr<heif_image, Releaser<heif_image, releaseImage>>;
using Options = std::unique_ptr<heif_decoding_options, Releaser<heif_decoding_options, heif_decoding_options_free>>;

bool withinLimits(QSize size, const Limits& limits, qint64 bytesPerPixel, QString* error) {
  const qint64 pixels = qint64(size.width()) * size.height();
  if (size.isEmpty()) {
    *error = QStringLiteral("the image has no pixels");
    return false;
  }
  if (pixels > limits.maxPixels || pixels * bytesPerPixel > limits.maxDecodeBytes) {
    *error = QStringLiteral("the image is too large (%1 x %2)").arg(size.width()).arg(size.height());
    return false;
  }
  return true;
}

QImage decodeHeif(const QByteArray& bytes, QSize box, const Limits& limits, QString* error) {
  initHeifOnce();
  Context context(heif_context_alloc());
  if (!context) {
    *error = QStringLiteral("out of memory");
    return {};
  }
  // No side of a photo is longer than the loader takes, and libheif refuses larger ones itself.
  heif_context_set_maximum_image_size_limit(context.get(), 16384);
  heif_error result = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
  if (result.code != heif_error_Ok) {
    *error = heifError(result);
    return {};
  }
  heif_image_handle* primary = nullptr;
  result = heif_context_get_primary_image_handle(context.get(), &primary);
  Handle handle(primary);
  if (result.code != heif_error_Ok || !handle) {
    *error = heifError(result);
    return {};
  }
  // The size as shown: libheif turns the image upright by its irot and imir boxes. Decoding needs
  // the full-size planes (up to two bytes a sample) and the interleaved pixels.
  const QSize shown(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
  if (!withinLimits(shown, limits, 3 * 2 + 4, error)) return {};
  const QSize fitted = ImageLoader::fittedSize(shown, box);

  // A thumbnail the file carries serves when it is at least as large as the image is shown.
  Handle chosen;
  const int thumbnails = heif_image_handle_get_number_of_thumbnails(handle.get());
  if (thumbnails > 0 && fitted != shown) {
    std::vector<heif_item_id> ids(size_t(std::min(thumbnails, 16)));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(handle.get(), ids.data(), int(ids.size()));
    for (int i = 0; i < listed; ++i) {
      heif_image_handle* thumbnail = nullptr;
      if (heif_image_handle_get_thumbnail(handle.get(), ids[size_t(i)], &thumbnail).code != heif_error_Ok) continue;
      Handle candidate(thumbnail);
      const QSize size(heif_image_handle_get_width(thumbnail), heif_image_handle_get_height(thumbnail));
      const bool largeEnough = size.width() >= fitted.width() && size.height() >= fitted.height();
      const bool sameShape = std::abs(double(size.width()) / size.height() - double(shown.width()) / shown.height()) < 0.02;
      if (!largeEnough || !sameShape) continue;
      if (!chosen || size.width() < heif_image_handle_get_width(chosen.get())) chosen = std::move(candidate);
    }
  }
  const heif_image_handle* decoded = chosen ? chosen.get() : handle.get();

  const bool alpha = heif_image_handle_has_alpha_channel(decoded);
  Options options(heif_decoding_options_alloc());
  if (!options) {
    *error = QStringLiteral("out of memory");
    return {};
  }
  options->convert_hdr_to_8bit = 1;  // 10-bit HEIC and AVIF are shown in 8 bits
  heif_image* pixels = nullptr;
  result = heif_decode_image(decoded, &pixels, heif_colorspace_RGB,
                             alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
  Image image(pixels);
  if (result.code != heif_error_Ok || !image) {
    *error = heifError(result);
    return {};
  }
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (!plane || width <= 0 || height <= 0 || stride <= 0) {
    *error = QStringLiteral("the decoder gave no pixels");
    return {};
  }
  const QImage view(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const QSize target = ImageLoader::fittedSize(view.size(), box);
  QImage out = target == view.size() ? view.copy() : view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (out.isNull()) {
    *error = QStringLiteral("out of memory");
    return {};
  }
  // The colour profile goes with the image, as Qt's JPEG reader gives it.
  const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle.get());
  if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle.get());
    if (size > 0 && size < 4 * 1024 * 1024) {
      QByteArray icc(qsizetype(size), Qt::Uninitialized);
      if (heif_image_handle_get_raw_color_profile(handle.get(), icc.data()).code == heif_error_Ok)
        out.setColorSpace(QColorSpace::fromIccProfile(icc));
    }
  }
  return out;
}

// libwebp writes B, G, R, A in memory order, which is Qt's ARGB32 on a little-endian machine.
constexpr WEBP_CSP_MODE opaqueMode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
constexpr WEBP_CSP_MODE premultipliedMode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_bgrA : MODE_Argb;

struct Demuxer {
  WebPDemuxer* demuxer = nullptr;
  ~Demuxer() { WebPDemuxDelete(demuxer); }
};

QImage firstFrame(const WebPData& data, QString* error) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    *error = QStringLiteral("the WebP decoder is not the one the app was built with");
    return {};
  }
  options.color_mode = premultipliedMode;
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
  WebPAnimInfo info;
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
    *error = QStringLiteral("the animation's first frame cannot be decoded");
    return {};
  }
  return QImage(canvas, int(info.canvas_width), int(info.canvas_height), int(info.canvas_width) * 4,
                QImage::Format_ARGB32_Premultiplied)
      .copy();
}

QImage decodeWebp(const QByteArray& bytes, QSize box, const Limits& limits, QString* error) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t size = size_t(bytes.size());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
    *error = QStringLiteral("not a WebP image (or a damaged one)");
    return {};
  }
  const QSize stored(features.width, features.height);
  if (!withinLimits(stored, limits, 4, error)) return {};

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

  if (features.has_animation) {
    // An animation shows as its first frame.
    const QImage frame = firstFrame(whole, error);
    if (frame.isNull()) return {};
    const QImage turned = upright(frame, orientation);
    const QSize target = ImageLoader::fittedSize(turned.size(), box);
    return target == turned.size() ? turned : turned.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  // Decoded straight at the shown size, in the stored orientation, then turned.
  const bool turned = orientation >= 5;
  const QSize shown = turned ? stored.transposed() : stored;
  const QSize fitted = ImageLoader::fittedSize(shown, box);
  const QSize target = turned ? fitted.transposed() : fitted;
  QImage image(target, features.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) {
    *error = QStringLiteral("out of memory");
    return {};
  }
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    *error = QStringLiteral("the WebP decoder is not the one the app was built with");
    return {};
  }
  if (target != stored) {
    config.options.use_scaling = 1;
    config.options.scaled_width = target.width();
    config.options.scaled_height = target.height();
  }
  // A second thread filters one row of macroblocks while the next is decoded.
  config.options.use_threads = 1;
  config.output.colorspace = features.has_alpha ? premultipliedMode : opaqueMode;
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
  return upright(image, orientation);
}

}  // namespace

Kind kindOf(const QByteArray& head) {
  if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return Kind::webp;
  // An ISO base media file starts with its 'ftyp' box: size, type, major brand, minor version,
  // then the compatible brands.
  if (head.size() < 16 || head.mid(4, 4) != "ftyp") return Kind::other;
  const quint32 boxSize = qFromBigEndian<quint32>(head.constData());
  if (boxSize < 16) return Kind::other;
  if (isHeifBrand(head.mid(8, 4))) return Kind::heif;
  const qsizetype end = std::min<qsizetype>(head.size(), boxSize);
  for (qsizetype at = 16; at + 4 <= end; at += 4) {
    if (isHeifBrand(head.mid(at, 4))) return Kind::heif;
  }
  return Kind::other;
}

QImage decode(Kind kind, const QByteArray& bytes, QSize box, const Limits& limits, QString* error) {
  QString ignored;
  if (!error) error = &ignored;
  try {
    switch (kind) {
      case Kind::heif: return decodeHeif(bytes, box, limits, error);
      case Kind::webp: return decodeWebp(bytes, box, limits, error);
      case Kind::other: break;
    }
    *error = QStringLiteral("not a HEIF or WebP file");
  } catch (const std::bad_alloc&) {
    *error = QStringLiteral("out of memory");
  } catch (const std::exception& e) {
    *error = QString::fromUtf8(e.what());
  }
  return {};
}

int exifOrientation(const QByteArray& exifBlock) {
  QByteArray exif = exifBlock;
  if (exif.startsWith(QByteArray("Exif\0\0", 6))) exif = exif.mid(6);
  const qsizetype size = exif.size();
  if (size < 8) return 1;
  const bool little = exif.startsWith("II");
  if (!little && !exif.startsWith("MM")) return 1;
  const auto* bytes = reinterpret_cast<const uchar*>(exif.constData());
  const auto u16 = [&](qint64 at) -> qint64 {
    if (at < 0 || at + 2 > size) return -1;
    return little ? qFromLittleEndian<quint16>(bytes + at) : qFromBigEndian<quint16>(bytes + at);
  };
  const auto u32 = [&](qint64 at) -> qint64 {
    if (at < 0 || at + 4 > size) return -1;
    return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
  };
  if (u16(2) != 42) return 1;
  const qint64 directory = u32(4);
  const qint64 entries = u16(directory);
  if (directory < 8 || entries < 0) return 1;
  for (qint64 i = 0; i < entries; ++i) {
    const qint64 entry = directory + 2 + 12 * i;
    if (entry + 12 > size) break;
    if (u16(entry) != 0x0112) continue;
    const qint64 value = u16(entry + 2) == 3 ? u16(entry + 8) : -1;  // a SHORT, as the tag is
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

QImage upright(const QImage& image, int orientation) {
  switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.transformed(QTransform().rotate(180));
    case 4: return image.mirrored(false, true);
    case 5: return image.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
  }
}

}  // namespace photo_decoders
