// CTest labels: text_and_files

#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>

#include "platform/system/assets.h"

namespace {

TEST(Assets, EveryNamedImageResolvesAndDecodes) {
  // The error image goes in first, so sample k sits at index k + 1, and images[1] below is sample
  // 0.
  QStringList images{QString::fromLatin1(assets::errorImagePath)};
  for (int k = 0; k < assets::sampleCount; ++k) images << assets::sampleImagePath(k);
  EXPECT_EQ(images[1], QStringLiteral("assets/images/0.jpg"));
  for (const QString& path : images) {
    QImageReader reader(assets::resolve(path));
    const QImage image = reader.read();
    // A null image measures 0 by 0 and would pass the upper limit below, so a failed decode ends
    // the test here.
    ASSERT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
    EXPECT_LE(qMax(image.width(), image.height()), 1600) << path.toStdString();
    if (path.endsWith(QStringLiteral(".jpg"))) {
      // The format is read from the file's content, not its name: a PNG saved as .jpg decodes
      // above but fails here.
      EXPECT_EQ(QImageReader::imageFormat(assets::resolve(path)), "jpeg") << path.toStdString();
      EXPECT_GE(qMax(image.width(), image.height()), 400) << "too small to show: " << path.toStdString();
    }
  }
}

TEST(Assets, FontsAndSoundsAreInstalled) {
  for (const char* path : {"assets/fonts/NotoSansJP_400Regular.ttf", "assets/fonts/NotoSansJP_900Black.ttf",
                           "assets/sounds/camera.mp3", "assets/sounds/po.mp3", "assets/sounds/kime.mp3",
                           "assets/sounds/migoto.mp3", "assets/sounds/zanen.mp3"}) {
    const QFileInfo file(assets::resolve(QString::fromLatin1(path)));
    // Fonts and sounds are not decoded; the size floor only catches an empty or cut-off file.
    EXPECT_TRUE(file.isFile() && file.size() > 1000) << path;
  }
  EXPECT_EQ(assets::soundPath(QStringLiteral("sounds/po.mp3")), QStringLiteral("assets/sounds/po.mp3"));
}

}  // namespace
