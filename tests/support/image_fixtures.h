#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>

// Image files made on the spot for the loader, view and grid tests.
namespace fixtures {

inline QString writeBytes(const QDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

// The left half in one colour, the right half in another, so orientation can be checked.
inline QImage twoColourImage(QSize size, QColor left = Qt::red, QColor right = Qt::blue) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(right);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width() / 2; ++x) image.setPixelColor(x, y, left);
  return image;
}

// format "JPG" or "PNG"; the file name may carry any extension.
inline QString writeImage(const QDir& dir, const QString& name, QSize size, const char* format,
                          QColor left = Qt::red, QColor right = Qt::blue) {
  const QString path = dir.filePath(name);
  return twoColourImage(size, left, right).save(path, format, 95) ? path : QString();
}

inline void putBigEndian(QByteArray& bytes, int at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
}

// A JPEG whose EXIF orientation tag asks viewers to turn it (6: a quarter turn clockwise).
inline QString writeExifJpeg(const QDir& dir, const QString& name, QSize stored, int orientation) {
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    twoColourImage(stored).save(&buffer, "JPG", 95);
  }
  // APP1 "Exif", big-endian TIFF header, one IFD with the single orientation entry.
  QByteArray app1 = QByteArray::fromHex("FFE10022" "457869660000" "4D4D002A00000008" "0001" "011200030000000100060000" "00000000");
  putBigEndian(app1, 4 + 6 + 8 + 2 + 8, std::uint32_t(orientation), 2);
  jpeg.insert(2, app1);
  return writeBytes(dir, name, jpeg);
}

// A real small JPEG whose frame header claims width × height.
inline QString writeJpegClaimingSize(const QDir& dir, const QString& name, int width, int height) {
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    twoColourImage({64, 64}).save(&buffer, "JPG", 90);
  }
  for (int i = 2; i + 9 < jpeg.size() && uchar(jpeg[i]) == 0xFF;) {
    const uchar marker = uchar(jpeg[i + 1]);
    if (marker == 0xC0 || marker == 0xC2) {
      putBigEndian(jpeg, i + 5, std::uint32_t(height), 2);
      putBigEndian(jpeg, i + 7, std::uint32_t(width), 2);
      return writeBytes(dir, name, jpeg);
    }
    i += 2 + ((uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]));
  }
  return {};
}

inline std::uint32_t crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= uchar(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG signature and header claiming width × height, with no pixel data behind it.
inline QString writePngClaimingSize(const QDir& dir, const QString& name, std::uint32_t width, std::uint32_t height) {
  QByteArray ihdr = QByteArray("IHDR") + QByteArray(13, '\0');
  putBigEndian(ihdr, 4, width, 4);
  putBigEndian(ihdr, 8, height, 4);
  ihdr[12] = 8;  // bit depth
  ihdr[13] = 6;  // RGBA
  QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D") + ihdr + QByteArray(4, '\0');
  putBigEndian(png, png.size() - 4, crc32(ihdr), 4);
  return writeBytes(dir, name, png);
}

}  // namespace fixtures
