#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "platform/images/image_loader.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/image_fixtures.h"
#include "support/photo_files.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/kit/photo_view.h"

namespace {

class PhotoViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // Paints at once, then lets the decode finish and the view take it.
  bool showAndSettle(const QString& path) {
    QSignalSpy loaded(&view, &PhotoView::photoLoaded);
    view.setPhotoPath(path);
    view.repaint();
    return view.isSettled() || !loaded.isEmpty() || loaded.wait(10000);
  }

  PhotoFolder folder;
  QDir dir = folder.dir();
  PhotoView view{testContext()};
};

TEST(PhotoRectIn, CentresScalesDownAndNeverEnlarges) {
  const QRectF area(0, 0, 300, 200);
  struct Case {
    QSizeF image;
    QRectF expected;
  } cases[] = {
      {{600, 200}, {0, 50, 300, 100}},   // wider than the area: full width, bands above and below
      {{100, 400}, {125, 0, 50, 200}},   // taller: full height
      {{100, 50}, {100, 75, 100, 50}},   // smaller: its own size, centred
      {{0, 0}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(photoRectIn(c.image, area), c.expected);
}

TEST_F(PhotoViewTest, ShowsThePhotoFittedAndThePlaceholderWhenItCannotBeDecoded) {
  ASSERT_TRUE(showAndSettle(folder.photo("wide.jpg", {1200, 400}, "JPG")));
  EXPECT_EQ(view.shownImage().size(), QSize(300, 100));
  EXPECT_EQ(view.photoRect(), QRectF(0, 50, 300, 100));
  const QImage screen = view.grab().toImage();
  EXPECT_GT(screen.pixelColor(10, 100).red(), 200);
  EXPECT_GT(screen.pixelColor(290, 100).blue(), 200);

  ASSERT_TRUE(showAndSettle(folder.photo("small.png", {60, 40}, "PNG")));
  EXPECT_EQ(view.photoRect(), QRectF(120, 80, 60, 40));

  const QImage placeholder = ImageLoader::decodeFile(placeholderFile(), view.deviceBox());
  ASSERT_FALSE(placeholder.isNull());
  ConsoleCapture console;
  const QStringList bad{folder.bytes("text.jpg", "not a photo"), folder.filePath("gone.jpg")};
  for (const QString& path : bad) {
    ASSERT_TRUE(showAndSettle(path));
    EXPECT_EQ(view.shownImage(), placeholder);
  }
  // One line for each, from the loader, saying why.
  const QStringList lines = console.lines();
  ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
  for (int i : {0, 1}) {
    EXPECT_TRUE(lines[i].startsWith("Could not decode the photo ")) << lines[i].toStdString();
    EXPECT_TRUE(lines[i].contains(QDir::toNativeSeparators(bad[i]))) << lines[i].toStdString();
  }
  view.setPhotoPath("");
  view.repaint();
  EXPECT_TRUE(view.shownImage().isNull());
}

TEST_F(PhotoViewTest, ThePreviousPhotoStaysUntilTheNextIsDecoded) {
  ASSERT_TRUE(showAndSettle(folder.photo("one.png", {200, 200}, "PNG", Qt::red, Qt::red)));
  view.setPhotoPath(folder.photo("two.png", {200, 200}, "PNG", Qt::blue, Qt::blue));
  EXPECT_EQ(view.shownImage().pixelColor(10, 10), QColor(Qt::red));  // no blank frame in between
  ASSERT_TRUE(showAndSettle(view.photoPath()));
  EXPECT_EQ(view.shownImage().pixelColor(10, 10), QColor(Qt::blue));
}

TEST_F(PhotoViewTest, ADecodedPhotoShowsInTheVeryFirstPaint) {
  const QString path = folder.photo("ready.jpg", {900, 600}, "JPG");
  ASSERT_TRUE(awaitTask(testContext().images().load(path, {300, 200})).finished);
  view.setPhotoPath(path);
  view.repaint();
  EXPECT_EQ(view.shownImage().size(), QSize(300, 200));
}

TEST_F(PhotoViewTest, OnlyTheLatestPathIsShown) {
  const QString first = folder.photo("first.png", {2000, 2000}, "PNG", Qt::red, Qt::red);
  const QString second = folder.photo("second.png", {200, 200}, "PNG", Qt::green, Qt::green);
  view.setPhotoPath(first);
  view.repaint();
  ASSERT_TRUE(showAndSettle(second));
  // Let the first decode land too, if it had started before it was withdrawn; it must not replace
  // the second photo.
  ASSERT_TRUE(waitFor([&] { return testContext().images().isIdle(); }, "the loader to go idle", 10000));
  QCoreApplication::processEvents();
  EXPECT_EQ(view.shownImage().pixelColor(100, 100), QColor(Qt::green));
}

TEST_F(PhotoViewTest, FollowsItsSize) {
  const QString path = folder.photo("resized.jpg", {1200, 800}, "JPG");
  ASSERT_TRUE(showAndSettle(path));
  EXPECT_EQ(view.shownImage().size(), QSize(300, 200));
  view.resize(150, 150);
  view.repaint();
  // The earlier decode stays on show, scaled, until the one for the new size arrives.
  EXPECT_EQ(view.photoRect(), QRectF(0, 25, 150, 100));
  // Waits for the state, not for a signal that may already have passed under a slow machine.
  ASSERT_TRUE(waitFor([&] { return view.isSettled(); }, "the photo view to settle at its size", 10000)) << view.size().width() << "x" << view.size().height();
  EXPECT_EQ(view.shownImage().size(), QSize(150, 100));
}

TEST_F(PhotoViewTest, AViewGoneBeforeItsDecodeEndsIsLeftAlone) {
  const QString path = folder.photo("late.png", {1500, 1000}, "PNG");
  auto doomed = std::make_unique<PhotoView>(testContext());
  doomed->resize(200, 200);
  doomed->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doomed.get()));
  doomed->setPhotoPath(path);
  doomed->repaint();
  doomed.reset();
  // Its decode ends (or, not started yet, is dropped) with nobody to take it.
  EXPECT_TRUE(waitFor([&] { return testContext().images().isIdle(); }, "the loader to go idle", 10000));
  QCoreApplication::processEvents();
}

}  // namespace
