// Small files that claim images far larger than any photo, as a hostile set would hold them: an
// animated WebP on a canvas of 11,585², a lossless WebP whose header says 11,585², HEIFs whose
// primary image, thumbnail or alpha claims 11,264², a PNG of 11,000², and names that lie about
// the content. Each ends as the placeholder's null image with one console line (the animation
// shows its first frame), and the decoding stays within the decode budget: measured as the peak
// resident memory of a process of its own, each file alone and the lot at once.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

#include "platform/images/image_loader.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/image_fixtures.h"
#include "support/photo_files.h"
#include "support/photo_format_fixtures.h"
#include "support/test_services.h"

namespace {

namespace pf = photo_format_fixtures;

const QSize kHuge(11264, 11264);

QImage clearHalf() {
  QImage clear(QSize(96, 64), QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 48; ++x) clear.setPixelColor(x, y, Qt::red);
  return clear;
}

struct Bomb {
  const char* name;
  std::function<QByteArray()> make;
};

// Each is refused before its pixels are allocated.
const Bomb kBombs[] = {
    {"ロスレス 11585.webp", [] { return pf::losslessClaiming({11585, 11585}); }},
    {"中身は WebP.jpg", [] { return pf::losslessClaiming({11585, 11585}); }},
    {"大きな写真.heic", [] { return pf::claimingSize(pf::heif(fixtures::twoColourImage({96, 64})), kHuge); }},
    {"サムネイルだけ大きい.heic",
     [] { return pf::claimingSize(pf::heif(fixtures::twoColourImage({96, 64}), {.thumbnailSize = 48}), kHuge, 1); }},
    {"透明な部分だけ大きい.avif",
     [] { return pf::claimingSize(pf::heif(clearHalf(), {.codec = pf::Heif::av1, .alpha = true}), kHuge, 1); }},
};

class DecodeBombs : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    EXPECT_FALSE(bytes.isEmpty()) << "no encoder for " << name.toStdString();
    return folder.bytes(name, bytes);
  }
  QImage loadNow(const QString& path, QSize box) {
    const auto image = awaitTask(testContext().images().load(path, box));
    EXPECT_TRUE(image.finished) << path.toStdString();
    return image.value.value_or(QImage());
  }

  // What the probe printed: one line per file, then its peak's growth above where it started.
  struct Probe {
    QStringList results;
    long peakGrowthKb = -1;
  };
  Probe probe(const QStringList& files, QSize box) {
    // Loaded before the peak is measured: the decoders' own libraries.
    const QStringList warm = {write(QStringLiteral("慣らし.heic"), pf::heif(fixtures::twoColourImage({96, 64}))),
                              write(QStringLiteral("慣らし.avif"), pf::heif(clearHalf(), {.codec = pf::Heif::av1, .alpha = true})),
                              write(QStringLiteral("慣らし.webp"), pf::webp(fixtures::twoColourImage({96, 64}))),
                              fixtures::writeImage(folder.dir(), folder.fileName("慣らし.png"), {96, 64}, "PNG")};
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pikarimo_decode_probe"),
                  QStringList{QString::number(box.width()), QString::number(box.height()), QString::number(warm.size())} + warm + files);
    EXPECT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitCode(), 0);
    Probe p;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
      if (line.startsWith("peak_growth_kb ")) p.peakGrowthKb = line.mid(15).toLong();
      else if (!line.isEmpty()) p.results << QString::fromUtf8(line);
    }
    return p;
  }

  PhotoFolder folder;
};

TEST_F(DecodeBombs, EachEndsAsThePlaceholderWithOneLine) {
  for (const Bomb& bomb : kBombs) {
    const QString path = write(QString::fromUtf8(bomb.name), bomb.make());
    ConsoleCapture console;
    EXPECT_TRUE(loadNow(path, {1152, 648}).isNull()) << bomb.name;
    // Asked again, at another size too: no second decode, no second line.
    EXPECT_TRUE(loadNow(path, {234, 234}).isNull()) << bomb.name;
    const QStringList lines = console.lines();
    ASSERT_EQ(lines.size(), 1) << bomb.name << ": " << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Could not decode the photo "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("too large"))) << lines[0].toStdString();
  }
}

TEST_F(DecodeBombs, AnAnimationShowsItsFirstFrameWhateverItsCanvasClaims) {
  const QImage first = fixtures::twoColourImage({96, 64});
  const QImage second = fixtures::twoColourImage({96, 64}, Qt::green, Qt::green);
  struct Case {
    const char* name;
    QSize canvas;
  } cases[] = {{"動く絵.webp", {96, 64}}, {"広すぎる画布.webp", {11585, 11585}}};
  for (const Case& c : cases) {
    const QString path = write(QString::fromUtf8(c.name), pf::animatedWebp({first, second}, c.canvas));
    ConsoleCapture console;
    const QImage image = loadNow(path, {200, 200});
    ASSERT_FALSE(image.isNull()) << c.name << ": " << console.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(image.size(), ImageLoader::fittedSize(c.canvas, {200, 200})) << c.name;
    // The first frame's red, at the canvas's top left, not the second frame's green.
    EXPECT_GT(image.pixelColor(0, 0).red(), 180) << c.name;
    EXPECT_LT(image.pixelColor(0, 0).green(), 80) << c.name;
    EXPECT_TRUE(console.lines().isEmpty()) << c.name;
  }
}

// The decoding of each stays far below one decode's budget: they are refused before they
// allocate; at once they cannot add up.
TEST_F(DecodeBombs, PeakMemoryStaysWithinTheBudgetAloneAndAllAtOnce) {
  QStringList all;
  for (const Bomb& bomb : kBombs) all << write(QString::fromUtf8(bomb.name), bomb.make());
  all << write(QStringLiteral("広すぎる画布.webp"), pf::animatedWebp({fixtures::twoColourImage({96, 64})}, {11585, 11585}));
  all << fixtures::writePngClaimingSize(folder.dir(), folder.fileName("大きな PNG.png"), 11000, 11000);
  const long boundKb = 64 * 1024;
  for (const QString& file : all) {
    const Probe alone = probe({file}, {1152, 648});
    ASSERT_EQ(alone.results.size(), 1) << file.toStdString();
    EXPECT_EQ(alone.results[0] == QStringLiteral("null"), !file.contains(QStringLiteral("画布"))) << file.toStdString();
    EXPECT_GE(alone.peakGrowthKb, 0) << file.toStdString();
    EXPECT_LT(alone.peakGrowthKb, boundKb) << file.toStdString();
  }
  const Probe together = probe(all, {1152, 648});
  ASSERT_EQ(together.results.size(), all.size());
  EXPECT_LT(together.peakGrowthKb, boundKb);
}

}  // namespace
