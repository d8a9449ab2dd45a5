// HEIF (HEIC from phones, AVIF from the web) through libheif, within the decode budget.
#include <QColorSpace>
#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/images/image_loader.h"
#include "platform/images/photo_decoders_detail.h"

namespace photo_decoders::detail {

namespace {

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

// What the file's own boxes say of every image in it, before libheif is asked anything: each
// coded image's size ('ispe', tiles, thumbnails, alpha and depth included), and the widest
// chroma and deepest samples of any of its codecs' settings ('hvcC', 'av1C').
struct Declared {
  std::vector<QSize> sizes;
  double chromaShare = 0.25;  // each chroma plane's size against the luma plane's: 4:2:0
  int bytesPerSample = 1;
};

quint32 be32(QByteArrayView data, qsizetype at) { return qFromBigEndian<quint32>(data.data() + at); }

// Calls visit(type, payload) for each box in `data`; a box longer than what is left is cut to it.
template <typename Visit>
void eachBox(QByteArrayView data, Visit visit) {
  qsizetype at = 0;
  while (at + 8 <= data.size()) {
    quint64 size = be32(data, at);
    qsizetype header = 8;
    if (size == 1) {
      if (at + 16 > data.size()) return;
      size = (quint64(be32(data, at + 8)) << 32) | be32(data, at + 12);
      header = 16;
    } else if (size == 0) {
      size = quint64(data.size() - at);
    }
    if (size < quint64(header)) return;
    const qsizetype length = qsizetype(std::min<quint64>(size, quint64(data.size() - at)));
    visit(data.sliced(at + 4, 4), data.sliced(at + header, length - header));
    at += length;
  }
}

Declared declared(const QByteArray& bytes) {
  Declared found;
  const auto property = [&](QByteArrayView type, QByteArrayView payload) {
    if (type == "ispe" && payload.size() >= 12) {
      found.sizes.emplace_back(int(std::min<quint32>(be32(payload, 4), 1u << 30)), int(std::min<quint32>(be32(payload, 8), 1u << 30)));
    } else if (type == "hvcC" && payload.size() >= 19) {
      const int chroma = payload[16] & 3;  // chroma_format_idc
      found.chromaShare = std::max(found.chromaShare, chroma == 3 ? 1.0 : chroma == 2 ? 0.5 : chroma == 1 ? 0.25 : 0.0);
      if ((payload[17] & 7) > 0 || (payload[18] & 7) > 0) found.bytesPerSample = 2;
    } else if (type == "av1C" && payload.size() >= 3) {
      const uchar flags = uchar(payload[2]);
      const bool monochrome = flags & 0x10, halfWide = flags & 0x08, halfHigh = flags & 0x04;
      const double share = monochrome ? 0.0 : (halfWide ? 0.5 : 1.0) * (halfHigh ? 0.5 : 1.0);
      found.chromaShare = std::max(found.chromaShare, share);
      if (flags & 0x40) found.bytesPerSample = 2;  // high_bitdepth
    }
  };
  eachBox(QByteArrayView(bytes), [&](QByteArrayView type, QByteArrayView meta) {
    if (type != "meta" || meta.size() < 4) return;
    eachBox(meta.sliced(4), [&](QByteArrayView type, QByteArrayView iprp) {
      if (type != "iprp") return;
      eachBox(iprp, [&](QByteArrayView type, QByteArrayView ipco) {
        if (type == "ipco") eachBox(ipco, property);
      });
    });
  });
  return found;
}

// What decoding an image of `size` holds at its height: the codec's own picture and libheif's
// planes of it while it is handed over, or those planes and the interleaved pixels (with 16-bit
// pixels on the way to 8 bits for deep samples) while they are converted; the alpha plane beside
// them, and a premultiplied copy when it has alpha.
qint64 decodeBytes(QSize size, const Declared& d, bool alpha) {
  const double pixels = double(size.width()) * size.height();
  const double planes = pixels * d.bytesPerSample * (1 + 2 * d.chromaShare) + (alpha ? pixels * d.bytesPerSample : 0);
  const double interleaved = pixels * 4 + (d.bytesPerSample > 1 ? pixels * 8 : 0);
  const double held = std::max(2 * planes, planes + interleaved) + (alpha ? pixels * 4 : 0);
  return qint64(std::min(held, 1e18));
}

QSize sizeOf(const heif_image_handle* handle) {
  return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

// False, with the reason, when an image the file holds beside the shown one is beyond the limits.
bool auxiliariesFit(const heif_image_handle* handle, const Declared& d, const Limits& limits, QString* error) {
  const int count = std::min(heif_image_handle_get_number_of_auxiliary_images(handle, 0), 64);
  std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
  const int listed = count > 0 ? heif_image_handle_get_list_of_auxiliary_image_IDs(handle, 0, ids.data(), count) : 0;
  for (int i = 0; i < listed; ++i) {
    heif_image_handle* aux = nullptr;
    if (heif_image_handle_get_auxiliary_image_handle(handle, ids[size_t(i)], &aux).code != heif_error_Ok) continue;
    const Handle held(aux);
    if (!fits(sizeOf(aux), decodeBytes(sizeOf(aux), d, false), limits, error)) return false;
  }
  const int depths = std::min(heif_image_handle_get_number_of_depth_images(handle), 64);
  std::vector<heif_item_id> depthIds(size_t(std::max(depths, 0)));
  const int listedDepths = depths > 0 ? heif_image_handle_get_list_of_depth_image_IDs(handle, depthIds.data(), depths) : 0;
  for (int i = 0; i < listedDepths; ++i) {
    heif_image_handle* depth = nullptr;
    if (heif_image_handle_get_depth_image_handle(handle, depthIds[size_t(i)], &depth).code != heif_error_Ok) continue;
    const Handle held(depth);
    if (!fits(sizeOf(depth), decodeBytes(sizeOf(depth), d, false), limits, error)) return false;
  }
  return true;
}

}  // namespace

QImage decodeHeif(const QByteArray& bytes, QSize box, const Limits& limits, QString* error) {
  // Every image the file declares (tiles, thumbnails, alpha, depth) must fit, whichever is shown:
  // libheif reads the others' headers, and a grid decodes all its tiles.
  const Declared d = declared(bytes);
  for (const QSize size : d.sizes) {
    if (!fits(size, decodeBytes(size, d, false) + bytes.size(), limits, error)) return {};
  }
  initHeifOnce();
  Context context(heif_context_alloc());
  if (!context) {
    *error = QStringLiteral("out of memory");
    return {};
  }
  // No side of a photo is longer than the loader takes, and libheif refuses larger ones itself.
  heif_context_set_maximum_image_size_limit(context.get(), 16384);
  // A grid's tiles decode one after another on the decoder thread: no threads of libheif's own.
  heif_context_set_max_decoding_threads(context.get(), 0);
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
  // The size as shown: libheif turns the image upright by its irot and imir boxes.
  const QSize shown = sizeOf(handle.get());
  const bool primaryAlpha = heif_image_handle_has_alpha_channel(handle.get());
  if (!fits(shown, decodeBytes(shown, d, primaryAlpha) + bytes.size(), limits, error)) return {};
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
      const QSize size = sizeOf(thumbnail);
      if (!fits(size, decodeBytes(size, d, heif_image_handle_has_alpha_channel(thumbnail)), limits, error)) return {};
      const bool largeEnough = size.width() >= fitted.width() && size.height() >= fitted.height();
      const bool sameShape = std::abs(double(size.width()) / size.height() - double(shown.width()) / shown.height()) < 0.02;
      if (!largeEnough || !sameShape) continue;
      if (!chosen || size.width() < heif_image_handle_get_width(chosen.get())) chosen = std::move(candidate);
    }
  }
  const heif_image_handle* decoded = chosen ? chosen.get() : handle.get();
  if (!auxiliariesFit(handle.get(), d, limits, error) || (chosen && !auxiliariesFit(decoded, d, limits, error))) return {};

  const bool alpha = heif_image_handle_has_alpha_channel(decoded);
  const QSize decodedSize = sizeOf(decoded);
  const qint64 needed = decodeBytes(decodedSize, d, alpha) + pixelBytes(ImageLoader::fittedSize(decodedSize, box)) + bytes.size();
  if (!fits(decodedSize, needed, limits, error)) return {};
  if (limits.reserve) limits.reserve(needed);

  Options options(heif_decoding_options_alloc());
  if (!options) {
    *error = QStringLiteral("out of memory");
    return {};
  }
  options->convert_hdr_to_8bit = 1;  // 10-bit HEIC and AVIF are shown in 8 bits
  heif_image* pixels = nullptr;
  // Four bytes a pixel even without alpha: Qt scales RGBX as it is, where RGB would first be
  // converted whole.
  result = heif_decode_image(decoded, &pixels, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
  Image image(pixels);
  if (result.code != heif_error_Ok || !image) {
    *error = heifError(result);
    return {};
  }
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (!plane || width <= 0 || height <= 0 || stride < width * 4) {
    *error = QStringLiteral("the decoder gave no pixels");
    return {};
  }
  const QImage view(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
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

}  // namespace photo_decoders::detail
