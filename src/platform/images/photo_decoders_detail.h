#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "platform/images/photo_decoders.h"

// The decoders behind photo_decoders::decode, one file for each library.
namespace photo_decoders::detail {

QImage decodeHeif(const QByteArray& bytes, QSize box, const Limits& limits, QString* error);
QImage decodeWebp(const QByteArray& bytes, QSize box, const Limits& limits, QString* error);

// False, with the reason in `error`, when an image of `size` that needs `bytes` to decode is
// beyond `limits`.
bool fits(QSize size, qint64 bytes, const Limits& limits, QString* error);

// Bytes of an image of `size` at four bytes a pixel.
inline qint64 pixelBytes(QSize size) { return qint64(size.width()) * size.height() * 4; }

}  // namespace photo_decoders::detail
