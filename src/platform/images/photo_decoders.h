#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// The photo formats that Qt's own readers do not take: HEIF (HEIC from phones, AVIF from the
// web) through libheif, and WebP through libwebp. A file is taken by what it holds, whatever its
// name says. Each decode runs on a decoder thread; a file that cannot be decoded gives a null
// image and says why in `error` (one line for the console).
namespace photo_decoders {

enum class Kind {
  other,  // left to Qt's readers (JPEG, PNG, or nothing the app shows)
  heif,   // an ISO base media file of the HEIF family: HEIC, HEIF, AVIF
  webp,
};

// How many bytes from the start of a file decide its kind.
constexpr int headBytes = 64;
// What the first bytes of a file say it is.
Kind kindOf(const QByteArray& head);

// Bytes beyond this are not read: no photo comes near it, and the whole file is held in memory
// while it is decoded (every format: a file on a hung share then holds up only its read).
constexpr qint64 maxFileBytes = 128LL * 1024 * 1024;

// Decodes a whole file's bytes of the given kind, upright (the file's own rotation and mirroring
// applied) and fitted into `box`, never enlarged. Pixels with alpha keep it (premultiplied), as
// Qt's PNG reader gives them.
// What the decode will hold is worked out from the file's headers before anything large is
// allocated: every image the decoder would make (a HEIF's primary image, thumbnail, alpha, depth
// and grid tiles, a WebP's whole lossless image or an animation's frame) with its intermediate
// planes. An image of more than `maxPixels` pixels, or a decode needing more than
// `maxDecodeBytes` (the file's bytes included), is refused; otherwise `reserve` is called once
// with that figure before the decoding starts (it may wait while other decodes hold memory).
struct Limits {
  qint64 maxPixels;
  qint64 maxDecodeBytes;
  std::function<void(qint64 bytes)> reserve = {};
};
QImage decode(Kind kind, const QByteArray& bytes, QSize box, const Limits& limits, QString* error);

// The orientation an EXIF block records (1 to 8, as the tag's values), or 1 when it records none
// or is not one. `exif` starts at the TIFF header ("II" or "MM"), optionally after "Exif\0\0".
int exifOrientation(const QByteArray& exif);
// `image` turned upright from EXIF orientation `orientation`.
QImage upright(const QImage& image, int orientation);

}  // namespace photo_decoders
