/*
 * Checks at three window sizes that a floating scroll bar, which lies on top of its scroll area
 * instead of taking layout width, covers nothing in the column beside it. Each test rebuilds the
 * app for a size, fills a screen until it scrolls, finds the bar among the area's children and
 * compares right edges with the bar's left edge, in the area's own coordinates. Pictures are
 * measured only once loaded.
 */
#include <QScrollBar>
#include <QTest>

#include "support/editor_fixture.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/kit/floating_scroll_bar.h"
#include "ui/screens/all_images_screen.h"
#include "ui/widgets/show_grid.h"

namespace {

const QSize kSizes[] = {QSize(1280, 720), QSize(800, 600), QSize(640, 400)};

// The bar of a scroll area that floats over its right edge, on show.
FloatingScrollBar* shownBar(QWidget* area) {
  // A bar that exists but is hidden counts as none, so null means that nothing is shown over the
  // area.
  auto* bar = area->findChild<FloatingScrollBar*>();
  return bar && bar->isVisible() ? bar : nullptr;
}

class ScrollClearance : public EditorFixture {};

TEST_F(ScrollClearance, TheRightColumnsBadgesAndPicturesAreNeverUnderTheBar) {
  QStringList paths;
  for (int k = 0; k < 14; ++k) paths << photo(QStringLiteral("p%1.jpg").arg(k), k % 2 ? QSize(400, 300) : QSize(300, 400));
  for (QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()));
    app.reset();
    RegisterScreen* s = openRegister(size);
    EditGrid* grid = s->grid();
    s->registerState().appendPhotos(paths.mid(0, 4));
    EXPECT_EQ(shownBar(grid), nullptr);
    // Four photos fill one row, so a grid 1280 wide would give cells of 256.
    EXPECT_NEAR(grid->cellSide(), grid->width() / 5.0, 0.01);  // nothing scrolls: the whole width
    s->registerState().appendPhotos(paths.mid(4));
    FloatingScrollBar* bar = shownBar(grid);
    ASSERT_NE(bar, nullptr);
    // QRect::right() is left + width - 1, so a bar flush with the edge ends at width - 1.
    EXPECT_EQ(bar->geometry().right(), grid->width() - 1);
    // Every row, scrolled into view in turn: the fifth column ends left of the bar.
    for (int row = 0; row * 5 < paths.size(); ++row) {
      // The scroll bar clamps the value to its maximum, so the last row may sit lower than the top
      // of the view.
      grid->verticalScrollBar()->setValue(int(row * grid->cellSide()));
      // The last row is short: for row 2 the fifth column would be 14, so k becomes 13, and the
      // click check below is left out because 13 % 5 is 3.
      const int k = std::min<int>(row * 5 + 4, int(paths.size()) - 1);
      EditTile* tile = grid->tileAt(k);
      ASSERT_NE(tile, nullptr) << k;
      ASSERT_TRUE(waitFor([&] { return tile->isDecoded(); }, "the tile to show its photo")) << k;
      const QWidget* badge = tile->badge()->parentWidget();
      const QRect badgeInGrid(badge->mapTo(grid, QPoint(0, 0)), badge->size());
      const QRectF picture = tile->pictureRect().translated(tile->mapTo(grid, QPoint(0, 0)));
      EXPECT_LT(badgeInGrid.right(), bar->geometry().left()) << k;
      EXPECT_LT(picture.right(), bar->geometry().left()) << k;
      if (k % 5 == 4) {
        // A click on the badge's right edge reaches the badge, not the bar.
        const QPoint edge = badgeInGrid.center() + QPoint(badgeInGrid.width() / 2 - 2, 0);
        EXPECT_EQ(grid->childAt(edge), tile->badge()) << k;
      }
    }
    // The loop ended at the bottom; the screenshot needs the first row back in view with its
    // photos decoded.
    grid->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitFor([&] {
      for (int k = 0; k < 5; ++k)
        if (!grid->tileAt(k) || !grid->tileAt(k)->isDecoded()) return false;
      return true;
    }, "the first five tiles to show their photos"));
    saveScreenshot(app->nav.get(), QStringLiteral("editor_14_photos_%1x%2").arg(size.width()).arg(size.height()));
  }
}

TEST_F(ScrollClearance, TheSetListsCardsAndTheShowGridsPhotosEndLeftOfTheBar) {
  QList<StoredSet> sets;
  for (int i = 0; i < 12; ++i) sets.append({QStringLiteral("セット%1").arg(i), {}});
  writeStoreFile(storeFileFor(sets));
  QStringList paths;
  for (int k = 0; k < 30; ++k) paths << photo(QStringLiteral("g%1.jpg").arg(k), QSize(400, 300));
  for (QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()));
    app.reset();
    EditList* list = openEditList(size)->list();
    FloatingScrollBar* bar = shownBar(list);
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < list->sets()->size(); ++i)
      if (Card* card = list->cardAt(i)) {
        EXPECT_LT(card->geometry().right(), bar->geometry().left()) << i;
      }

    app->nav->push(new AllImagesScreen(testContext(), std::make_shared<PhotoModel>(QStringLiteral("g"), paths)));
    app->settle();
    ShowGrid* grid = app->top<AllImagesScreen>()->grid();
    app->nav->grab();  // tiles are asked for as they are first painted
    ASSERT_TRUE(waitFor([&] { return !grid->hasPendingTiles(); }, "every tile in view of the grid to get its photo"));
    FloatingScrollBar* gridBar = shownBar(grid);
    ASSERT_NE(gridBar, nullptr);
    // Steps through the fifth column: 4, 9, up to 29. Tiles with an empty photo rectangle are
    // passed over.
    for (int k = 4; k < 30; k += 5) {
      const QRectF photo = grid->photoRect(k);
      if (!photo.isEmpty()) {
        EXPECT_LT(photo.right(), gridBar->geometry().left()) << k;
      }
    }
    // Keeps the loop above from passing with nothing compared: at least the first row's last photo
    // was measured.
    EXPECT_FALSE(grid->photoRect(4).isEmpty());
  }
}

}  // namespace
