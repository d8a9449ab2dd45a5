#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <optional>

// HEIC, AVIF and WebP files made on the spot with the libraries' own encoders, as a phone or a
// web page makes them: the left half one colour, the right half another, so that orientation can
// be checked. Each gives empty bytes when its encoder is not there.
namespace photo_format_fixtures {

enum class Heif { hevc, av1 };

struct HeifOptions {
  Heif codec = Heif::hevc;
  int bitDepth = 8;
  heif_orientation orientation = heif_orientation_normal;  // written as irot/imir
  bool alpha = false;
  // A thumbnail of this size (its longer side), made from `thumbnailImage`, or none when 0.
  int thumbnailSize = 0;
  QImage thumbnailImage{};
};

namespace detail {

inline heif_error writeToBytes(heif_context*, const void* data, size_t size, void* userdata) {
  static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The image as libheif takes it: interleaved RGB(A), 8 bits, or 10 bits in 16-bit words.
inline heif_image* heifImage(const QImage& source, int bitDepth, bool alpha) {
  const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
  const bool deep = bitDepth > 8;
  const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* image = nullptr;
  if (heif_image_create(rgba.width(), rgba.height(), heif_colorspace_RGB, chroma, &image).code != heif_error_Ok) return nullptr;
  heif_image_add_plane(image, heif_channel_interleaved, rgba.width(), rgba.height(), bitDepth);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < rgba.height(); ++y) {
    const uchar* in = rgba.constScanLine(y);
    uint8_t* out = plane + qsizetype(y) * stride;
    for (int x = 0; x < rgba.width(); ++x) {
      for (int c = 0; c < channels; ++c) {
        const int value = in[x * 4 + c];
        if (deep) {
          const int scaled = value * ((1 << bitDepth) - 1) / 255;
          out[(x * channels + c) * 2] = uint8_t(scaled & 0xFF);
          out[(x * channels + c) * 2 + 1] = uint8_t(scaled >> 8);
        } else {
          out[x * channels + c] = uint8_t(value);
        }
      }
    }
  }
  return image;
}

}  // namespace detail

inline QByteArray heif(const QImage& source, const HeifOptions& options = {}) {
  heif_init(nullptr);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  const heif_compression_format format = options.codec == Heif::hevc ? heif_compression_HEVC : heif_compression_AV1;
  QByteArray bytes;
  if (heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok) {
    heif_encoder_set_lossy_quality(encoder, 90);
    // 4:2:0 as phones and web pages write them (libaom's other choice trips its own checks at 10 bits).
    if (options.codec == Heif::av1) heif_encoder_set_parameter_string(encoder, "chroma", "420");
    heif_image* image = detail::heifImage(source, options.bitDepth, options.alpha);
    heif_encoding_options* encoding = heif_encoding_options_alloc();
    encoding->image_orientation = options.orientation;
    heif_image_handle* handle = nullptr;
    bool made = image && heif_context_encode_image(context, image, encoder, encoding, &handle).code == heif_error_Ok;
    if (made && options.thumbnailSize > 0) {
      heif_image* thumbnail = detail::heifImage(options.thumbnailImage.isNull() ? source : options.thumbnailImage, 8, options.alpha);
      heif_image_handle* thumbnailHandle = nullptr;
      made = heif_context_encode_thumbnail(context, thumbnail, handle, encoder, encoding, options.thumbnailSize,
                                           &thumbnailHandle).code == heif_error_Ok;
      heif_image_handle_release(thumbnailHandle);
      heif_image_release(thumbnail);
    }
    heif_writer writer{1, &detail::writeToBytes};
    if (made) heif_context_write(context, &writer, &bytes);
    if (!made) bytes.clear();
    heif_image_handle_release(handle);
    heif_encoding_options_free(encoding);
    heif_image_release(image);
    heif_encoder_release(encoder);
  }
  heif_context_free(context);
  heif_deinit();
  return bytes;
}

// An EXIF block (TIFF header, big-endian) holding only the orientation tag.
inline QByteArray exifWithOrientation(int orientation) {
  QByteArray exif = QByteArray::fromHex("4D4D002A00000008" "0001" "011200030000000100000000" "00000000");
  exif[8 + 2 + 8] = char(orientation >> 8);
  exif[8 + 2 + 9] = char(orientation & 0xFF);
  return exif;
}

struct WebpOptions {
  bool lossless = false;
  bool alpha = false;
  std::optional<int> exifOrientation{};
};

inline QByteArray webp(const QImage& source, const WebpOptions& options = {}) {
  const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
  uint8_t* encoded = nullptr;
  size_t size = 0;
  if (options.lossless) {
    size = WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()), &encoded);
  } else if (options.alpha) {
    size = WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()), 90, &encoded);
  } else {
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    size = WebPEncodeRGB(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()), 90, &encoded);
  }
  QByteArray bytes(reinterpret_cast<const char*>(encoded), qsizetype(size));
  WebPFree(encoded);
  if (!options.exifOrientation || bytes.isEmpty()) return bytes;
  // The EXIF chunk goes in through the container's own muxer.
  WebPData image{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
  WebPMux* mux = WebPMuxCreate(&image, 1);
  const QByteArray exif = exifWithOrientation(*options.exifOrientation);
  WebPData chunk{reinterpret_cast<const uint8_t*>(exif.constData()), size_t(exif.size())};
  WebPData assembled{nullptr, 0};
  QByteArray withExif;
  if (mux && WebPMuxSetChunk(mux, "EXIF", &chunk, 1) == WEBP_MUX_OK && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK)
    withExif = QByteArray(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return withExif;
}

// An animated WebP of `frames` (each at the canvas's top left), on a canvas of `canvas`, which may
// claim far more than its frames cover.
inline QByteArray animatedWebp(const QList<QImage>& frames, QSize canvas) {
  WebPMux* mux = WebPMuxNew();
  bool made = mux != nullptr;
  for (const QImage& frame : frames) {
    const QByteArray still = webp(frame);
    WebPMuxFrameInfo info{};
    info.bitstream = {reinterpret_cast<const uint8_t*>(still.constData()), size_t(still.size())};
    info.id = WEBP_CHUNK_ANMF;
    info.duration = 100;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    made = made && WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK;
  }
  const WebPMuxAnimParams params{0xFFFFFFFFu, 0};
  made = made && WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK &&
         WebPMuxSetCanvasSize(mux, canvas.width(), canvas.height()) == WEBP_MUX_OK;
  WebPData assembled{nullptr, 0};
  QByteArray bytes;
  if (made && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK)
    bytes = QByteArray(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return bytes;
}

// A lossless WebP whose header claims `size` (at most 16,384 a side) over the pixels of a small one.
inline QByteArray losslessClaiming(QSize size) {
  QByteArray bytes = webp(QImage(QSize(8, 8), QImage::Format_RGB32), {.lossless = true});
  const quint32 bits = quint32(size.width() - 1) | (quint32(size.height() - 1) << 14);
  for (int i = 0; i < 4 && bytes.size() >= 25; ++i) bytes[21 + i] = char((bits >> (8 * i)) & 0xFF);
  return bytes;
}

// A HEIF file's image sizes as its 'ispe' boxes state them, each one from the `first`-th (0 for
// the first, which libheif writes for the primary image) changed to claim `size`.
inline QByteArray claimingSize(QByteArray bytes, QSize size, int first = 0) {
  int seen = 0;
  for (qsizetype at = bytes.indexOf("ispe"); at >= 0 && at + 16 <= bytes.size(); at = bytes.indexOf("ispe", at + 4)) {
    if (seen++ < first) continue;
    for (int i = 0; i < 4; ++i) {
      bytes[at + 8 + i] = char((quint32(size.width()) >> (24 - 8 * i)) & 0xFF);
      bytes[at + 12 + i] = char((quint32(size.height()) >> (24 - 8 * i)) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace photo_format_fixtures
