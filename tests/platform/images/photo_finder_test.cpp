// CTest labels: text_and_files

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/images/photo_finder.h"
#include "support/photo_files.h"
#include "support/qt_printers.h"

namespace {

TEST(PhotoFinderTest, FindsEachNameAtItsFirstPlaceInNaturalOrderWithinTheLimits) {
  const PhotoFolder photos(PhotoFolder::Names::ascii);
  const QDir root = photos.dir();
  for (const char* name : {"10 夜/乾杯.jpg", "2 昼/乾杯.jpg", "1/2/3/4/集合.jpg", "1/2/3/4/5/深すぎ.jpg", "ビンゴ.png"})
    ASSERT_FALSE(photos.photo(QString::fromUtf8(name)).isEmpty()) << name;
  // A link back up the tree is not followed round and round.
  ASSERT_TRUE(QFile::link(root.path(), root.filePath(QStringLiteral("1/上へ"))));
  const auto native = [&](const char* name) { return QDir::toNativeSeparators(root.filePath(QString::fromUtf8(name))); };

  const photo_finder::Found found =
      photo_finder::find(root.path(), {"乾杯.jpg", "集合.jpg", "深すぎ.jpg", "ビンゴ.png", "どこにもない.jpg"});
  EXPECT_EQ(found.byName.value("乾杯.jpg"), native("2 昼/乾杯.jpg"));
  EXPECT_EQ(found.byName.value("集合.jpg"), native("1/2/3/4/集合.jpg"));  // four folders down
  EXPECT_EQ(found.byName.value("ビンゴ.png"), native("ビンゴ.png"));
  EXPECT_FALSE(found.byName.contains("深すぎ.jpg"));  // five folders down
  EXPECT_FALSE(found.byName.contains("どこにもない.jpg"));
  // The folder five down was not read, and the search says so; a tree within the limits is read whole.
  EXPECT_TRUE(found.cutShort);
  EXPECT_FALSE(photo_finder::find(root.filePath(QStringLiteral("1/2")), {"集合.jpg"}).cutShort);

  // Past the limit of entries the search stops and says so.
  const photo_finder::Found cut = photo_finder::find(root.path(), {"集合.jpg"}, photo_finder::maxDepth, 4);
  EXPECT_TRUE(cut.cutShort);
  EXPECT_TRUE(cut.byName.isEmpty());
}

}  // namespace
