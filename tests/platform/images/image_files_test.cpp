// CTest labels: text_and_files

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/images/image_files.h"
#include "support/image_fixtures.h"
#include "support/qt_printers.h"

namespace {

TEST(ImageFilesTest, EveryPhotoFormatInAnyCaseIsAnImageName) {
  for (const char* name : {"a.jpg", "a.JPG", "a.jpeg", "b.JpEg", "c.png", "C.PNG", "x.y.jpeg", "IMG_0042.HEIC",
                           "写真 1.heic", "a.HEIF", "web.avif", "web.AVIF", "保存した画像.webp", "b.WebP"})
    EXPECT_TRUE(image_files::hasImageName(QString::fromUtf8(name))) << name;
  // A bare ".jpg" or ".heic" has nothing before the dot, so it does not count as an image name.
  for (const char* name : {"a.gif", "jpeg", ".jpg", "a.jpegx", "a_jpg", "a.txt", "photo.jp", ".heic", "a.heics",
                           "a.avi", "a.web", "movie.mov"})
    EXPECT_FALSE(image_files::hasImageName(QString::fromUtf8(name))) << name;
  EXPECT_EQ(image_files::extensions(), QStringList({"jpg", "jpeg", "png", "heic", "heif", "avif", "webp"}));
}

TEST(ImageFilesTest, NaturalOrderComparesNumbersByValueAndIgnoresCase) {
  QStringList names{"10.jpg", "b.png", "2.jpg", "IMG_0010.jpg", "a10.jpg", "img_9.jpg", "A2.jpeg", "1.JPG", "02.jpg"};
  std::sort(names.begin(), names.end(), image_files::naturalLess);
  // "02.jpg" and "2.jpg" have the same value, yet their order is fixed: the one with the leading
  // zero comes first. IMG_0010 follows img_9 because 10 is more than 9.
  EXPECT_EQ(names, QStringList({"1.JPG", "02.jpg", "2.jpg", "10.jpg", "A2.jpeg", "a10.jpg", "b.png", "img_9.jpg",
                                "IMG_0010.jpg"}));
  // A strict order: equal names are not less, and names differing only in case still order.
  EXPECT_FALSE(image_files::naturalLess("a.jpg", "a.jpg"));
  // Exactly one of the two calls must be true; if both were false, std::sort could leave the pair
  // in either order.
  EXPECT_NE(image_files::naturalLess("A.jpg", "a.jpg"), image_files::naturalLess("a.jpg", "A.jpg"));
}

TEST(ImageFilesTest, AFolderGivesTheImagesDirectlyInsideItAfterTheFilesBeforeIt) {
  QTemporaryDir root;
  const QDir dir(root.path());
  // "dir.jpg" is a folder with an image's name, which must not be listed as a photo.
  ASSERT_TRUE(dir.mkpath("trip/sub") && dir.mkpath("trip/dir.jpg") && dir.mkpath("empty"));
  // Each file gets JPEG bytes, even b.png.
  for (const char* name : {"trip/10.jpg", "trip/2.JPEG", "trip/b.png", "trip/sub/1.jpg", "trip/.hidden.jpg", "solo.jpeg"})
    ASSERT_FALSE(fixtures::writeImage(dir, QString::fromUtf8(name), QSize(4, 4), "JPG").isEmpty()) << name;
  fixtures::writeBytes(dir, "trip/notes.txt", "x");
  fixtures::writeBytes(dir, "empty/readme.txt", "x");
  const auto native = [&](const char* name) { return QDir::toNativeSeparators(dir.filePath(QString::fromUtf8(name))); };

  const image_files::Expansion got = image_files::expand(
      {dir.filePath("solo.jpeg"), dir.filePath("trip"), dir.filePath("empty"), dir.filePath("trip/notes.txt"),
       dir.filePath("trip/b.png")});
  // Paths follow the order of the arguments, and a folder's own images are in natural order. b.png
  // comes twice, once from its folder and once by name: duplicates are kept. The hidden file and
  // the subfolder's image are left out.
  EXPECT_EQ(got.paths, QStringList({native("solo.jpeg"), native("trip/2.JPEG"), native("trip/10.jpg"),
                                    native("trip/b.png"), native("trip/b.png")}));
  // notes.txt, named directly, is dropped without a line; an empty result is reported for a
  // folder.
  EXPECT_EQ(got.consoleLines, QStringList({"No image file in the folder " + native("empty")}));
}

}  // namespace
