// CTest labels: text_and_files

#include <QScrollBar>
#include <QWindow>

#include "support/editor_fixture.h"
#include "support/qt_printers.h"
#include "support/wait_for.h"
#include "ui/widgets/tile_reorder.h"

namespace {

// Moving photos in the editors by dragging their tiles and by Ctrl+arrows, driven through the
// window as a mouse and a keyboard would.
class TileReorderTest : public EditorFixture {
 protected:
  // Photos p0 … p(n-1), added to a new set in the registration screen.
  RegisterScreen* registerWith(int n, QSize window = QSize(1280, 720)) {
    RegisterScreen* s = openRegister(window);
    for (int i = 0; i < n; ++i) names.append(photo(QStringLiteral("p%1.jpg").arg(i)));
    s->registerState().appendPhotos(names);
    return s;
  }
  // The list as indexes into `names`.
  QList<int> order(SetEditorScreen* s) const {
    QList<int> out;
    for (const QString& p : s->grid()->paths()) out.append(int(names.indexOf(p)));
    return out;
  }
  static QList<int> range(int n) {
    QList<int> out;
    for (int i = 0; i < n; ++i) out.append(i);
    return out;
  }

  QWindow* window() const { return app->nav->windowHandle(); }
  QPoint inWindow(QWidget* w, QPointF local) const { return w->mapTo(w->window(), local.toPoint()); }
  // The centre of cell `slot` of the grid, in the window, at the current scroll position.
  QPoint cellCentre(SetEditorScreen* s, int slot) const {
    EditGrid* g = s->grid();
    const qreal side = g->cellSide();
    const QPointF c((slot % EditGrid::columns + 0.5) * side,
                    (slot / EditGrid::columns + 0.5) * side - g->verticalScrollBar()->value());
    return inWindow(g->viewport(), c);
  }
  void press(QPoint at) { QTest::mousePress(window(), Qt::LeftButton, {}, at); }
  void release(QPoint at) { QTest::mouseRelease(window(), Qt::LeftButton, {}, at); }
  // Moves in small steps, as a hand does.
  void moveTo(QPoint to) {
    const QPoint from = last_;
    for (int i = 1; i <= 8; ++i) QTest::mouseMove(window(), from + (to - from) * i / 8);
    last_ = to;
  }
  void pressAt(QPoint at) {
    press(at);
    last_ = at;
  }
  // Waits for the tiles to finish sliding into their places.
  testing::AssertionResult settled(SetEditorScreen* s) {
    return waitFor([&] { return !s->grid()->reorder()->isSliding(); }, "the tiles to stop sliding into their places", 2000);
  }
  // Where tile k (by its index before the drag) is drawn, as a cell index.
  int shownSlot(SetEditorScreen* s, int k) const {
    EditTile* t = s->grid()->tileAt(k);
    if (!t) return -1;
    const qreal side = s->grid()->cellSide();
    const QPointF c = QRectF(t->geometry()).center() + QPointF(0, s->grid()->verticalScrollBar()->value());
    return int(c.y() / side) * EditGrid::columns + int(c.x() / side);
  }

  QStringList names;
  QPoint last_;
};

struct DragCase {
  const char* name;
  int from;
  int to;
  QList<int> expected;
};

TEST_F(TileReorderTest, ADraggedTileTakesThePlaceWhereItIsLetGoAndTheOthersMakeRoom) {
  const DragCase cases[] = {
      {"first to last", 0, 6, {1, 2, 3, 4, 5, 6, 0}},
      {"last to first", 6, 0, {6, 0, 1, 2, 3, 4, 5}},
      {"into the middle", 1, 3, {0, 2, 3, 1, 4, 5, 6}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    app.reset();
    names.clear();
    RegisterScreen* s = registerWith(7, QSize(1280, 1000));
    QSignalSpy redraws(&s->registerState(), &SetEditorState::changed);
    pressAt(cellCentre(s, c.from));
    moveTo(cellCentre(s, c.to) + QPoint(5, 5));
    ASSERT_TRUE(s->grid()->reorder()->isDragging());
    EXPECT_EQ(s->grid()->reorder()->targetIndex(), c.to);
    ASSERT_TRUE(settled(s));
    // Each other tile shows where it will be once the dragged one is let go.
    for (int k = 0; k < 7; ++k) {
      if (k != c.from) {
        EXPECT_EQ(shownSlot(s, k), int(c.expected.indexOf(k))) << "tile " << k;
      }
    }
    EXPECT_EQ(redraws.count(), 0);  // nothing changes until the tile is let go
    release(last_);
    EXPECT_FALSE(s->grid()->reorder()->isDragging());
    EXPECT_EQ(order(s), c.expected);
    EXPECT_EQ(redraws.count(), 1);
    ASSERT_TRUE(settled(s));
    EXPECT_EQ(shownSlot(s, c.to), c.to);
  }
}

TEST_F(TileReorderTest, AMoveIsSavedOnlyByRegisterAndWorksInTheEditScreenToo) {
  const QString a = photo("a.jpg"), b = photo("b.jpg"), c = photo("c.jpg");
  const QByteArray stored = storeFileFor({{"旅", {a, b, c}}});
  writeStoreFile(stored);
  EditScreen* s = openEditor(0);
  ASSERT_NE(s, nullptr);
  // Every tile at its cell's size and place, whatever sizes the grid went through while the
  // editor was built.
  const qreal side = s->grid()->cellSide();
  for (int k = 0; k < 3; ++k) {
    ASSERT_NE(s->grid()->tileAt(k), nullptr);
    EXPECT_EQ(s->grid()->tileAt(k)->geometry(), QRectF(k * side, 0, side, side).toRect()) << k;
  }
  pressAt(cellCentre(s, 2));
  moveTo(cellCentre(s, 0));
  release(last_);
  EXPECT_EQ(s->photoModel->photoPathList, QStringList({c, a, b}));
  PreferencesStore::waitForWrites();
  EXPECT_EQ(storeFileBytes(), stored);
  click(s->registerButton());
  EXPECT_EQ(savedFile(), storeFileFor({{"旅", {c, a, b}}}));
}

TEST_F(TileReorderTest, LetGoOnItsOwnPlaceChangesNothing) {
  RegisterScreen* s = registerWith(5);
  QSignalSpy redraws(&s->registerState(), &SetEditorState::changed);
  pressAt(cellCentre(s, 2));
  moveTo(cellCentre(s, 3));
  moveTo(cellCentre(s, 2) + QPoint(20, -20));
  ASSERT_TRUE(s->grid()->reorder()->isDragging());
  release(last_);
  EXPECT_EQ(order(s), range(5));
  EXPECT_EQ(redraws.count(), 0);
  ASSERT_TRUE(settled(s));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(shownSlot(s, k), k);
}

TEST_F(TileReorderTest, EscapePutsEverythingBack) {
  RegisterScreen* s = registerWith(5);
  app->nav->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app->nav->window()));
  QSignalSpy redraws(&s->registerState(), &SetEditorState::changed);
  pressAt(cellCentre(s, 0));
  moveTo(cellCentre(s, 3));
  ASSERT_TRUE(settled(s));
  EXPECT_EQ(shownSlot(s, 1), 0);
  QTest::keyClick(window(), Qt::Key_Escape);
  EXPECT_FALSE(s->grid()->reorder()->isDragging());
  ASSERT_TRUE(settled(s));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(shownSlot(s, k), k);
  // The rest of the gesture is not a drag any more.
  moveTo(cellCentre(s, 4));
  release(last_);
  EXPECT_FALSE(s->grid()->reorder()->isDragging());
  EXPECT_EQ(order(s), range(5));
  EXPECT_EQ(redraws.count(), 0);
}

TEST_F(TileReorderTest, NearTheBottomEdgeTheGridScrollsAndTheTileGoesAcrossTheScroll) {
  RegisterScreen* s = registerWith(40);
  EditGrid* g = s->grid();
  QScrollBar* bar = g->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  pressAt(cellCentre(s, 0));
  moveTo(inWindow(g->viewport(), QPointF(g->viewport()->width() * 0.3, g->viewport()->height() - 4)));
  ASSERT_TRUE(waitFor([&] { return bar->value() == bar->maximum(); }, "the grid to scroll to its end", 10000));
  EXPECT_LT(g->madeTiles(), 40);  // tiles are still made only in view
  moveTo(cellCentre(s, 39));
  saveScreenshot(app->nav.get(), QStringLiteral("editor_drag_1280x720"));
  release(last_);
  QList<int> expected = range(40);
  expected.move(0, 39);
  EXPECT_EQ(order(s), expected);

  // And back up: near the top edge it scrolls the other way.
  pressAt(cellCentre(s, 39));
  moveTo(inWindow(g->viewport(), QPointF(g->viewport()->width() * 0.1, 3)));
  ASSERT_TRUE(waitFor([&] { return bar->value() == 0; }, "the grid to scroll back to its top", 10000));
  moveTo(cellCentre(s, 0));
  release(last_);
  EXPECT_EQ(order(s), range(40));
}

TEST_F(TileReorderTest, ABadgePressThatMovesLessThanTheDragDistanceStillRemoves) {
  RegisterScreen* s = registerWith(3);
  ASSERT_TRUE(waitFor([&] { return s->grid()->tileAt(1) && s->grid()->tileAt(1)->isDecoded(); }, "tile 1 of the editor to show its decoded photo"));
  QWidget* badge = s->grid()->tileAt(1)->badge();
  const QPoint centre = inWindow(badge, QRectF(badge->rect()).center());
  const int d = QApplication::startDragDistance();
  pressAt(centre);
  moveTo(centre + QPoint((d - 1) / 2, (d - 1) / 2));
  EXPECT_FALSE(s->grid()->reorder()->isDragging());
  release(last_);
  EXPECT_EQ(order(s), QList<int>({0, 2}));

  // Beyond the drag distance the same press is a drag: let go on its own place, nothing goes.
  ASSERT_TRUE(waitFor([&] { return s->grid()->tileAt(1) && s->grid()->tileAt(1)->isDecoded(); }, "tile 1 of the editor to show its decoded photo"));
  badge = s->grid()->tileAt(1)->badge();
  const QPoint again = inWindow(badge, QRectF(badge->rect()).center());
  pressAt(again);
  moveTo(again + QPoint(-d - 10, d + 10));
  EXPECT_TRUE(s->grid()->reorder()->isDragging());
  release(last_);
  EXPECT_EQ(order(s), QList<int>({0, 2}));
}

TEST_F(TileReorderTest, TabReachesTheTilesAndCtrlArrowsMoveTheFocusedOne) {
  RegisterScreen* s = registerWith(3);
  app->nav->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app->nav->window()));
  s->nameField()->lineEdit()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), s->grid()->tileAt(0));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(order(s), QList<int>({1, 0, 2}));
  EXPECT_EQ(QApplication::focusWidget(), s->grid()->tileAt(1));  // the focus goes with the photo
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);  // already last
  EXPECT_EQ(order(s), QList<int>({1, 2, 0}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(order(s), QList<int>({1, 0, 2}));
  EXPECT_EQ(QApplication::focusWidget(), s->grid()->tileAt(1));
  // Without Ctrl an arrow moves nothing; Tab goes on through the tiles to the action row.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(order(s), QList<int>({1, 0, 2}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), s->grid()->tileAt(2));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), s->addButton());
}

}  // namespace
