#include <QScrollBar>
#include <QScroller>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/console_capture.h"
#include "support/image_fixtures.h"
#include "support/photo_files.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/kit/floating_scroll_bar.h"
#include "ui/widgets/show_grid.h"

namespace {

class ShowGridTest : public ::testing::Test {
 protected:
  // A white page holding the grid, as the screen gives it.
  void SetUp() override {
    page.setAutoFillBackground(true);
    page.setPalette(QPalette(Qt::white));
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new ShowGrid(testContext(), &page);
    layout->addWidget(grid);
    page.resize(500, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  }
  QStringList photos(int count) {
    QStringList paths;
    for (int k = 0; k < count; ++k)
      paths << folder.photo(QStringLiteral("p%1.jpg").arg(k), {300, 200}, "JPG");
    return paths;
  }
  // Paints the tiles in view and waits until their photos have arrived.
  testing::AssertionResult settle() {
    grid->viewport()->repaint();
    const testing::AssertionResult done = waitFor([this] { return !grid->hasPendingTiles(); }, "every tile in view of the grid to get its photo", 10000);
    grid->viewport()->repaint();
    return done;
  }
  QColor colourAt(QPointF contentPoint) {
    const QPoint onPage = grid->viewport()->mapTo(&page, (contentPoint - QPointF(0, grid->verticalScrollBar()->value())).toPoint());
    return page.grab().toImage().pixelColor(onPage);
  }

  PhotoFolder folder;
  QDir dir = folder.dir();
  QWidget page;
  ShowGrid* grid = nullptr;
};

TEST_F(ShowGridTest, FiveSquareCellsAcrossWithoutSpacing) {
  grid->setPaths(photos(11));
  const int bar = grid->findChild<FloatingScrollBar*>()->extent();
  // Three rows fit at 500 wide and take the whole width; at 1000 they scroll, and the cells share
  // the width left of the scroll bar.
  for (int width : {500, 1000}) {
    page.resize(width, 300);
    const qreal side = (width > 500 ? width - bar : width) / 5.0;
    EXPECT_EQ(grid->cellSide(), side);
    EXPECT_EQ(grid->tileRect(0), QRectF(0, 0, side, side));
    EXPECT_EQ(grid->tileRect(4), QRectF(4 * side, 0, side, side));
    EXPECT_EQ(grid->tileRect(5), QRectF(0, side, side, side));
    // Eleven photos: three rows, the last holding one tile at the left.
    EXPECT_EQ(grid->tileRect(10), QRectF(0, 2 * side, side, side));
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), std::max(0, int(std::ceil(3 * side)) - 300));
  }
}

TEST_F(ShowGridTest, EachPhotoSitsWholeInsideItsTileMargin) {
  grid->setPaths({folder.photo("wide.jpg", {1000, 250}, "JPG"),
                  folder.photo("small.png", {40, 30}, "PNG"),
                  folder.photo("tall.png", {100, 400}, "PNG")});
  ASSERT_TRUE(settle());
  // Cells of 100: the photo area is 84 square inside the 8-unit margin.
  EXPECT_EQ(grid->photoRect(0), QRectF(8, 8 + (84 - 21) / 2.0, 84, 21));
  EXPECT_EQ(grid->photoRect(1), QRectF(130, 35, 40, 30));
  EXPECT_EQ(grid->photoRect(2), QRectF(200 + 50 - 10.5, 8, 21, 84));
}

TEST_F(ShowGridTest, AnUnreadableFileShowsThePlaceholderInItsTileAlone) {
  const QString red = folder.photo("red.png", {200, 200}, "PNG", Qt::red, Qt::red);
  const QString blue = folder.photo("blue.jpg", {200, 200}, "JPG", Qt::blue, Qt::blue);
  const QString text = folder.bytes("text.jpg", "no pixels here");
  const QString gone = folder.filePath("gone.jpg");
  ConsoleCapture console;
  grid->setPaths({red, text, gone, blue, red, text});
  ASSERT_TRUE(settle());
  for (int k : {0, 4}) EXPECT_EQ(colourAt(grid->tileRect(k).center()), QColor(Qt::red)) << "tile " << k;
  EXPECT_LT(std::abs(colourAt(grid->tileRect(3).center()).blue() - 255), 40);
  // The placeholder's light grey card, near its top left corner, where no line of its drawing runs.
  for (int k : {1, 2, 5}) {
    const QRectF photo = grid->photoRect(k);
    ASSERT_FALSE(photo.isEmpty()) << "tile " << k;
    const QColor shown = colourAt(photo.topLeft() + QPointF(photo.width() * 0.3, photo.height() * 0.12));
    EXPECT_TRUE(shown.red() > 200 && shown.red() < 245 && std::abs(shown.red() - shown.blue()) < 10)
        << "tile " << k << " shows " << shown.name().toStdString();
  }
  EXPECT_EQ(colourAt({3, 3}), QColor(Qt::white));  // the margin around a photo
  // One line for each file that holds no photo, however often it is shown.
  // (The two decodes run side by side, so their lines may come in either order.)
  const QStringList lines = console.lines();
  ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
  for (const QString& path : {gone, text}) {
    EXPECT_EQ(lines.filter(QDir::toNativeSeparators(path)).size(), 1) << path.toStdString();
  }
  for (const QString& line : lines) EXPECT_TRUE(line.startsWith("Could not decode the photo ")) << line.toStdString();
}

TEST_F(ShowGridTest, DraggingOrTheWheelScrollsAndTilesLoadAsTheyComeIntoView) {
  grid->setPaths(photos(30));  // six rows of just under 100 (the bar takes its strip) in a view 300 high
  ASSERT_TRUE(settle());
  EXPECT_FALSE(grid->photoRect(0).isEmpty());
  EXPECT_TRUE(grid->photoRect(29).isEmpty());
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), int(std::ceil(6 * grid->cellSide())) - 300);

  QWidget* viewport = grid->viewport();
  EXPECT_TRUE(QScroller::hasScroller(viewport));
  // The scroller applies a drag on its animation ticks, so the moves are spread over real time.
  QTest::mousePress(viewport, Qt::LeftButton, {}, {250, 280});
  for (int y = 270; y >= 30; y -= 10) {
    QTest::mouseMove(viewport, {250, y});
    QTest::qWait(10);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, {250, 30});
  EXPECT_TRUE(waitFor([&] { return QScroller::scroller(viewport)->state() == QScroller::Inactive; }, "the kinetic scroll to come to rest"));
  EXPECT_GT(grid->verticalScrollBar()->value(), 150);

  grid->verticalScrollBar()->setValue(0);
  QWheelEvent wheel({250, 150}, viewport->mapToGlobal(QPointF(250, 150)), {}, {0, -120}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &wheel);
  EXPECT_GT(grid->verticalScrollBar()->value(), 0);

  grid->verticalScrollBar()->setValue(300);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(grid->photoRect(29).isEmpty());
  EXPECT_TRUE(grid->photoRect(0).isEmpty());
}

}  // namespace
