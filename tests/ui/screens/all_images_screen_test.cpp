/*
 * Checks the grid of all photos for its layout, its pictures and its way back. One test builds
 * real photo files, spoils one, and shows the same model in two window sizes, comparing cell
 * geometry with sums done here and then reading pixels from a screenshot. The other walks from the
 * sample grid and from an empty set through their back arrows to the matching slide screens.
 * Pixels are read only after a grab has made the tiles ask for their photos and the pending ones
 * have arrived.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/fake_audio.h"
#include "support/image_fixtures.h"
#include "support/photo_files.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/kit/floating_scroll_bar.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/show_grid.h"

#include <QFile>

namespace {

TEST(AllImagesScreen, ElevenPhotosMakeThreeRowsAndAnUnreadableOneShowsThePlaceholder) {
  FakeAudio audio;
  const PhotoFolder photos;
  QStringList paths;
  for (int k = 0; k < 11; ++k) {
    // Hues run from 0 to 300 at a saturation of 200, so no photo is white or grey. That lets the
    // pixel checks below tell a photo from the bare background and from the placeholder.
    paths << photos.plain(QStringLiteral("%1.jpg").arg(k), QColor::fromHsv(k * 30, 200, 220), QSize(300, 200), "JPG");
    ASSERT_FALSE(paths.last().isEmpty());
  }
  // Overwritten in place after its path was listed, so the model still holds eleven paths and tile
  // 3 has a file that exists but cannot be decoded.
  QFile broken(paths[3]);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("not an image");
  broken.close();
  auto model = std::make_shared<PhotoModel>(QStringLiteral("set"), paths);

  for (QSize window : {QSize(1280, 720), QSize(800, 600)}) {
    AppHarness app(window);
    app.nav->showFirst(new AllImagesScreen(testContext(), model));
    auto* screen = app.top<AllImagesScreen>();
    ShowGrid* grid = screen->grid();
    const qreal W = window.width();
    // A hundredth of the window's width stays free on each side: 1280 gives 1254, 800 gives 784.
    EXPECT_EQ(grid->width(), qRound(W - 2 * W / 100));
    // While the eleven photos scroll, the cells share the width left of the scroll bar.
    const FloatingScrollBar* bar = grid->findChild<FloatingScrollBar*>();
    // Five cells to a row: a width of 784 with no bar showing gives 156.8 a cell.
    const qreal side = (grid->width() - (bar->isVisible() ? bar->extent() : 0)) / 5.0;
    EXPECT_NEAR(grid->cellSide(), side, 0.5);
    // Tile 10 is the eleventh, so it starts the third row, two cell sides down.
    EXPECT_EQ(grid->tileRect(10).topLeft(), QPointF(0, 2 * side));  // the last row holds one tile
    EXPECT_EQ(screen->header()->backButton()->iconExtent(), IconButton::defaultIconSize);
    app.nav->grab();  // tiles are asked for as they are first painted
    EXPECT_TRUE(waitFor([&] { return !grid->hasPendingTiles(); }, "every tile in view of the grid to get its photo"));
    const QImage shot = saveScreenshot(app.nav.get(), QStringLiteral("all_images_%1x%2").arg(W).arg(window.height()));
    const QPoint origin = grid->mapTo(app.nav.get(), QPoint(0, 0));
    // tileRect() is in the grid's coordinates while the screenshot covers the whole navigator,
    // hence the shift by origin.
    auto centre = [&](int k) { return (grid->tileRect(k).center() + origin).toPoint(); };
    EXPECT_NE(shot.pixelColor(centre(2)), QColor(Qt::white));
    // The placeholder's grey cross line runs through the middle of its tile.
    const QColor unreadable = shot.pixelColor(centre(3));
    EXPECT_NE(unreadable, QColor(Qt::white));
    EXPECT_TRUE(unreadable.red() == unreadable.green() && unreadable.green() == unreadable.blue()) << unreadable.name().toStdString();
  }
}

TEST(AllImagesScreen, SampleGridAndBackArrows) {
  FakeAudio audio;
  AppHarness app;
  app.nav->showFirst(new SampleAllImagesScreen(testContext()));
  auto* sample = app.top<SampleAllImagesScreen>();
  ASSERT_EQ(sample->grid()->paths().size(), 10);
  EXPECT_TRUE(sample->grid()->paths()[9].endsWith(QStringLiteral("assets/images/9.jpg")));
  app.nav->grab();
  EXPECT_TRUE(waitFor([&] { return !sample->grid()->hasPendingTiles(); }, "every tile in view of the sample grid to get its photo"));
  saveScreenshot(app.nav.get(), QStringLiteral("all_images_sample_1280x720"));
  sample->header()->backButton()->click();
  EXPECT_NE(app.top<SampleSlideScreen>(), nullptr);

  auto model = std::make_shared<PhotoModel>(QStringLiteral("set"), QStringList{});
  app.nav->push(new AllImagesScreen(testContext(), model));  // an empty set: the header over an empty grid
  app.settle();
  app.top<AllImagesScreen>()->header()->backButton()->click();
  auto* slide = app.top<SlideScreen>();
  ASSERT_NE(slide, nullptr);
  // The slide screen must get the very same model object, not an equal one.
  EXPECT_EQ(slide->photoModel, model);
  // The back arrows push a screen instead of popping one: the sample grid, its slide screen, the
  // empty grid and this slide screen make four.
  EXPECT_EQ(app.nav->depth(), 4);
}

}  // namespace
