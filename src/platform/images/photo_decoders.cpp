/*
 * Recognises HEIF and WebP files by their first bytes and passes a whole file to the decoder of
 * its kind, turning exceptions into an error text and a null image. The WebP decoder calls back
 * into this code: it has its memory estimate checked by fits() before it reserves or decodes,
 * reads the stored orientation through exifOrientation(), and turns the finished pixels with
 * upright(). No state is kept between calls.
 */
#include "platform/images/photo_decoders.h"

#include <QTransform>
#include <QtEndian>

#include <algorithm>

#include "platform/images/photo_decoders_detail.h"

namespace photo_decoders {

namespace {

// The brands of the HEIF family that libheif decodes here: HEVC images and sequences, AV1 ones,
// and the generic image brands.
bool isHeifBrand(const QByteArray& brand) {
  static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs",
                                       "mif1", "msf1", "mif2", "avif", "avis"};
  return std::any_of(std::begin(brands), std::end(brands), [&](const char* b) { return brand == b; });
}

}  // namespace

namespace detail {

bool fits(QSize size, qint64 bytes, const Limits& limits, QString* error) {
  // Widened before multiplying, since 70000 x 70000 would already overflow an int.
  const qint64 pixels = qint64(size.width()) * size.height();
  if (size.isEmpty()) {
    *error = QStringLiteral("the image has no pixels");
    return false;
  }
  if (pixels > limits.maxPixels || bytes > limits.maxDecodeBytes) {
    *error = QStringLiteral("the image is too large (%1 x %2, %3 MB to decode against %4 MB)")
                 .arg(size.width())
                 .arg(size.height())
                 .arg(bytes / (1024 * 1024))
                 .arg(limits.maxDecodeBytes / (1024 * 1024));
    return false;
  }
  return true;
}

}  // namespace detail

Kind kindOf(const QByteArray& head) {
  if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return Kind::webp;
  // An ISO base media file starts with its 'ftyp' box: size, type, major brand, minor version,
  // then the compatible brands.
  if (head.size() < 16 || head.mid(4, 4) != "ftyp") return Kind::other;
  const quint32 boxSize = qFromBigEndian<quint32>(head.constData());
  // The size field counts its own header, so 16 bytes is the least that holds the major and minor
  // fields; the special sizes 0 and 1 end here too.
  if (boxSize < 16) return Kind::other;
  if (isHeifBrand(head.mid(8, 4))) return Kind::heif;
  // A box of 24 bytes has compatible brands at 16 and 20. A box longer than `head` is searched
  // only as far as `head` goes.
  const qsizetype end = std::min<qsizetype>(head.size(), boxSize);
  for (qsizetype at = 16; at + 4 <= end; at += 4) {
    if (isHeifBrand(head.mid(at, 4))) return Kind::heif;
  }
  return Kind::other;
}

QImage decode(Kind kind, const QByteArray& bytes, QSize box, const Limits& limits, QString* error) {
  QString ignored;
  if (!error) error = &ignored;
  // bad_alloc is caught before its base class std::exception, which would otherwise take it and
  // report what() instead.
  try {
    switch (kind) {
      case Kind::heif: return detail::decodeHeif(bytes, box, limits, error);
      case Kind::webp: return detail::decodeWebp(bytes, box, limits, error);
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
  // Both readers give -1 outside the block, a value no unsigned field can have. Offsets are
  // 64-bit, so even a directory offset of 0xFFFFFFFF plus an entry's distance cannot wrap round.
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
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, value at 8. A SHORT sits in the first
    // two value bytes in either byte order.
    const qint64 value = u16(entry + 2) == 3 ? u16(entry + 8) : -1;  // a SHORT, as the tag is
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

// Values 5 to 8 swap width and height, so 4000 x 3000 comes out as 3000 x 4000. For 5 and 7 the
// mirroring must come before the turn; the other order would exchange their results.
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
