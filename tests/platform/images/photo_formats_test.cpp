// CTest labels: text_and_files

// HEIC, AVIF and WebP through the image loader, as a host's phone and the web make them: decoded
// upright and at the shown size, by what the file holds whatever its name says, and a damaged file
// gives the placeholder's null image and one console line, never a crash or a hang.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "platform/images/image_loader.h"
#include "platform/images/photo_decoders.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/image_fixtures.h"
#include "support/photo_files.h"
#include "support/photo_format_fixtures.h"
#include "support/test_services.h"

namespace {

namespace pf = photo_format_fixtures;

const QSize kStored(96, 64);

// Red on the left, blue on the right, as every fixture is made.
QImage source() { return fixtures::twoColourImage(kStored); }

struct Format {
  const char* name;  // the file's name, as a host's folder has it
  std::function<QByteArray()> make;
};

const Format kFormats[] = {
    {"IMG_0042.HEIC", [] { return pf::heif(source()); }},
    {"10 ビット.heic", [] { return pf::heif(source(), {.bitDepth = 10}); }},
    {"保存した画像.avif", [] { return pf::heif(source(), {.codec = pf::Heif::av1}); }},
    {"ウェブの画像.webp", [] { return pf::webp(source()); }},
    {"ロスレス.WEBP", [] { return pf::webp(source(), {.lossless = true}); }},
};

class PhotoFormats : public ::testing::Test {
 protected:
  QImage loadNow(const QString& path, QSize box) {
    const auto image = awaitTask(testContext().images().load(path, box));
    EXPECT_TRUE(image.finished) << path.toStdString();
    return image.value.value_or(QImage());
  }
  QString write(const QString& name, const QByteArray& bytes) {
    EXPECT_FALSE(bytes.isEmpty()) << "no encoder for " << name.toStdString();
    return folder.bytes(name, bytes);
  }
  // Red at `red`'s side and blue opposite: 'l', 'r', 't' or 'b'.
  static void expectRedAt(const QImage& image, char red, const std::string& what) {
    const int w = image.width(), h = image.height();
    const QPoint left(1, h / 2), right(w - 2, h / 2), top(w / 2, 1), bottom(w / 2, h - 2);
    const QPoint at = red == 'l' ? left : red == 'r' ? right : red == 't' ? top : bottom;
    const QPoint opposite = red == 'l' ? right : red == 'r' ? left : red == 't' ? bottom : top;
    EXPECT_GT(image.pixelColor(at).red(), 180) << what;
    EXPECT_LT(image.pixelColor(at).blue(), 80) << what;
    EXPECT_GT(image.pixelColor(opposite).blue(), 180) << what;
    EXPECT_LT(image.pixelColor(opposite).red(), 80) << what;
  }

  PhotoFolder folder;
};

TEST_F(PhotoFormats, EachFormatIsDecodedAtTheShownSize) {
  for (const Format& f : kFormats) {
    const QString path = write(QString::fromUtf8(f.name), f.make());
    for (const QSize box : {QSize(1000, 1000), QSize(48, 48)}) {
      const std::string what = std::string(f.name) + " in " + std::to_string(box.width());
      ConsoleCapture console;
      const QImage image = loadNow(path, box);
      ASSERT_FALSE(image.isNull()) << what << ": " << console.lines().join(QLatin1Char('\n')).toStdString();
      EXPECT_EQ(image.size(), ImageLoader::fittedSize(kStored, box)) << what;
      EXPECT_EQ(image.format(), QImage::Format_RGB32) << what;
      expectRedAt(image, 'l', what);
      EXPECT_TRUE(console.lines().isEmpty()) << what;
    }
  }
}

TEST_F(PhotoFormats, TheFilesOwnTurnAndMirrorAreApplied) {
  struct Case {
    const char* name;
    QByteArray bytes;
    char red;  // where red is once upright
  } cases[] = {
      {"quarter.heic", pf::heif(source(), {.orientation = heif_orientation_rotate_90_cw}), 't'},
      {"half.heic", pf::heif(source(), {.orientation = heif_orientation_rotate_180}), 'r'},
      {"mirrored.avif", pf::heif(source(), {.codec = pf::Heif::av1, .orientation = heif_orientation_flip_horizontally}), 'r'},
      {"mirrored.webp", pf::webp(source(), {.exifOrientation = 2}), 'r'},
      {"half.webp", pf::webp(source(), {.exifOrientation = 3}), 'r'},
      {"quarter.webp", pf::webp(source(), {.exifOrientation = 6}), 't'},
      {"transposed.webp", pf::webp(source(), {.exifOrientation = 5}), 't'},
      {"three quarters.webp", pf::webp(source(), {.exifOrientation = 8}), 'b'},
  };
  for (const Case& c : cases) {
    const QString path = write(QString::fromUtf8(c.name), c.bytes);
    const bool turned = c.red == 't' || c.red == 'b';
    const QSize upright = turned ? kStored.transposed() : kStored;
    for (const QSize box : {QSize(1000, 1000), QSize(40, 40)}) {
      const QImage image = loadNow(path, box);
      ASSERT_FALSE(image.isNull()) << c.name;
      EXPECT_EQ(image.size(), ImageLoader::fittedSize(upright, box)) << c.name;
      expectRedAt(image, c.red, c.name);
    }
  }
}

TEST_F(PhotoFormats, TheContentDecidesNotTheName) {
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"heic_named.jpg", pf::heif(source())},
      {"webp_named.png", pf::webp(source())},
      {"avif_named.heic", pf::heif(source(), {.codec = pf::Heif::av1})},
  };
  for (const Case& c : cases) {
    const QImage image = loadNow(write(QString::fromUtf8(c.name), c.bytes), {1000, 1000});
    ASSERT_FALSE(image.isNull()) << c.name;
    expectRedAt(image, 'l', c.name);
  }
  const QString jpegNamedHeic = fixtures::writeImage(folder.dir(), folder.fileName("jpeg_named.heic"), kStored, "JPG");
  expectRedAt(loadNow(jpegNamedHeic, {1000, 1000}), 'l', "jpeg named heic");
}

TEST_F(PhotoFormats, AlphaIsKeptAsPngsAlphaIs) {
  QImage clear(kStored, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  for (int y = 0; y < kStored.height(); ++y)
    for (int x = 0; x < kStored.width() / 2; ++x) clear.setPixelColor(x, y, Qt::red);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"clear.webp", pf::webp(clear, {.alpha = true})},
      {"clear lossless.webp", pf::webp(clear, {.lossless = true})},
      {"clear.avif", pf::heif(clear, {.codec = pf::Heif::av1, .alpha = true})},
  };
  for (const auto& c : cases) {
    const QImage image = loadNow(write(QString::fromUtf8(c.name), c.bytes), {1000, 1000});
    ASSERT_FALSE(image.isNull()) << c.name;
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied) << c.name;
    EXPECT_GT(image.pixelColor(1, image.height() / 2).alpha(), 240) << c.name;
    EXPECT_GT(image.pixelColor(1, image.height() / 2).red(), 200) << c.name;
    EXPECT_LT(image.pixelColor(image.width() - 2, image.height() / 2).alpha(), 16) << c.name;
  }
}

// A tile is drawn from the thumbnail a phone stores in the file, when it is large enough.
TEST_F(PhotoFormats, ASmallBoxIsServedByTheFilesThumbnailWhenItIsLargeEnough) {
  const QImage green = fixtures::twoColourImage(kStored, Qt::green, Qt::green);
  const QString path = write(QStringLiteral("thumbnail.heic"), pf::heif(source(), {.thumbnailSize = 48, .thumbnailImage = green}));
  const QImage tile = loadNow(path, {40, 40});
  ASSERT_FALSE(tile.isNull());
  EXPECT_EQ(tile.size(), ImageLoader::fittedSize(kStored, {40, 40}));
  EXPECT_GT(tile.pixelColor(1, tile.height() / 2).green(), 180);
  // Larger than the thumbnail: the image itself.
  const QImage shown = loadNow(path, {80, 80});
  expectRedAt(shown, 'l', "shown");
}

// Damaged, cut short or crafted files: each gives a null image and one console line.
TEST_F(PhotoFormats, ADamagedFileGivesThePlaceholderAndOneConsoleLine) {
  struct Case {
    QString name;
    QByteArray bytes;
  };
  std::vector<Case> cases;
  for (const Format& f : kFormats) {
    const QByteArray whole = f.make();
    ASSERT_FALSE(whole.isEmpty()) << f.name;
    const QString base = QString::fromUtf8(f.name);
    for (const qsizetype keep : {qsizetype(12), qsizetype(40), whole.size() / 4, whole.size() / 2, whole.size() - 1})
      cases.push_back({QStringLiteral("cut %1 ").arg(keep) + base, whole.left(keep)});
    // Every byte after the first 40 turned over: headers that promise what the data does not hold.
    QByteArray flipped = whole;
    for (qsizetype i = 40; i < flipped.size(); ++i) flipped[i] = char(~flipped[i]);
    cases.push_back({QStringLiteral("flipped ") + base, flipped});
    // Noise behind a real header.
    QByteArray noise = whole.left(32);
    for (int i = 0; i < 4096; ++i) noise.append(char((i * 7919) >> 3));
    cases.push_back({QStringLiteral("noise ") + base, noise});
  }
  // A WebP header claiming the largest size the format has, 16,383 × 16,383, with no pixels.
  QByteArray huge = pf::webp(source(), {.lossless = true});
  ASSERT_GE(huge.size(), 25);
  const quint32 bits = 16382u | (16382u << 14);
  for (int i = 0; i < 4; ++i) huge[21 + i] = char((bits >> (8 * i)) & 0xFF);
  cases.push_back({QStringLiteral("huge.webp"), huge});

  for (const Case& c : cases) {
    const QString path = folder.bytes(c.name + QStringLiteral(".heic"), c.bytes);
    ConsoleCapture console;
    const QImage image = loadNow(path, {200, 200});
    EXPECT_TRUE(image.isNull()) << c.name.toStdString();
    const QStringList lines = console.lines();
    const bool decodedByUs = photo_decoders::kindOf(c.bytes.left(photo_decoders::headBytes)) != photo_decoders::Kind::other;
    if (decodedByUs) {
      ASSERT_EQ(lines.size(), 1) << c.name.toStdString();
      EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Could not decode the photo "))) << lines[0].toStdString();
      EXPECT_TRUE(lines[0].contains(QDir::toNativeSeparators(path))) << lines[0].toStdString();
    }
  }
}

// libheif's own fuzzing corpus (the files that once crashed or hung it, in its source package's
// fuzzing/corpus), when PIKARIMO_HEIF_CORPUS names the folder: each file ends in an image or the
// placeholder with its one console line, never a crash or a hang.
TEST_F(PhotoFormats, TheDecodersOwnFuzzingCorpusEndsInAnImageOrThePlaceholder) {
  const QString corpus = qEnvironmentVariable("PIKARIMO_HEIF_CORPUS");
  if (corpus.isEmpty()) GTEST_SKIP() << "PIKARIMO_HEIF_CORPUS is not set";
  const QFileInfoList files = QDir(corpus).entryInfoList(QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty()) << corpus.toStdString();
  int shown = 0;
  for (const QFileInfo& file : files) {
    ConsoleCapture console;
    const QImage image = loadNow(file.filePath(), {1152, 648});
    if (!image.isNull()) ++shown;
    EXPECT_EQ(console.lines().size(), image.isNull() ? 1 : 0) << file.fileName().toStdString();
  }
  std::printf("%d of %lld corpus files shown, the rest gave the placeholder\n", shown, qlonglong(files.size()));
}

TEST(PhotoDecoders, TheFirstBytesTellTheKind) {
  using photo_decoders::Kind;
  const auto ftyp = [](const char* major, const QByteArray& compatible = {}) {
    QByteArray box = QByteArray::fromHex("00000000") + "ftyp" + major + QByteArray(4, '\0') + compatible;
    box[3] = char(box.size());
    return box + QByteArray(8, '\0');
  };
  EXPECT_EQ(photo_decoders::kindOf(ftyp("heic")), Kind::heif);
  EXPECT_EQ(photo_decoders::kindOf(ftyp("avif")), Kind::heif);
  EXPECT_EQ(photo_decoders::kindOf(ftyp("mif1")), Kind::heif);
  EXPECT_EQ(photo_decoders::kindOf(ftyp("isom", "mp41avif")), Kind::heif);  // a compatible brand
  EXPECT_EQ(photo_decoders::kindOf(ftyp("isom", "mp41")), Kind::other);     // a video
  EXPECT_EQ(photo_decoders::kindOf(ftyp("qt  ")), Kind::other);
  EXPECT_EQ(photo_decoders::kindOf(QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)), Kind::webp);
  EXPECT_EQ(photo_decoders::kindOf(QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)), Kind::other);
  EXPECT_EQ(photo_decoders::kindOf(QByteArray::fromHex("FFD8FFE000104A464946")), Kind::other);
  EXPECT_EQ(photo_decoders::kindOf(QByteArray()), Kind::other);
}

TEST(PhotoDecoders, TheExifOrientationIsReadOnlyFromAWholeTag) {
  EXPECT_EQ(photo_decoders::exifOrientation(pf::exifWithOrientation(6)), 6);
  EXPECT_EQ(photo_decoders::exifOrientation(QByteArray("Exif\0\0", 6) + pf::exifWithOrientation(8)), 8);
  EXPECT_EQ(photo_decoders::exifOrientation(pf::exifWithOrientation(9)), 1);   // no such orientation
  EXPECT_EQ(photo_decoders::exifOrientation(pf::exifWithOrientation(6).left(20)), 1);  // cut short
  QByteArray farAway = pf::exifWithOrientation(6);
  farAway[4] = char(0x7F);  // the directory "lies" 2 GB further on
  EXPECT_EQ(photo_decoders::exifOrientation(farAway), 1);
  EXPECT_EQ(photo_decoders::exifOrientation(QByteArray("II*\0", 4)), 1);
  EXPECT_EQ(photo_decoders::exifOrientation(QByteArray()), 1);
}

}  // namespace
