#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <memory>

#include "platform/images/image_loader.h"
#include "platform/system/app_services.h"
#include "support/editor_fixture.h"
#include "support/fake_file_existence.h"
#include "support/qt_printers.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/widgets/tile_reorder.h"

namespace {

// What the editors' grid shows on screen after each kind of edit, read from the window's pixels as
// they were last painted, not from the tiles' state: a tile that took its picture without asking
// to be painted again stays blank there.
class TilePicturesTest : public EditorFixture {
 protected:
  enum class Edit { remove, drag, ctrlRight, drop, add };
  // When the tiles made after the edit learn that their files exist: at once, or only after they
  // have been painted blank, as with a slow disk or a busy worker thread.
  enum class Answers { prompt, afterFirstPaint };

  static QColor colourOf(int k) { return QColor::fromHsv((k * 360 / 14) % 360, 255, 230); }

  // Twelve photos of a colour each, a thirteenth for the edits that add one.
  void makePhotos(PhotoFolder::Names names) {
    folder = std::make_unique<PhotoFolder>(names);
    paths.clear();
    for (int k = 0; k < 13; ++k) {
      paths << folder->plain(QStringLiteral("%1.png").arg(k), colourOf(k), QSize(120, 90));
      ASSERT_FALSE(paths.last().isEmpty());
    }
  }

  void edit(EditScreen* s, Edit e) {
    EditGrid* g = s->grid();
    switch (e) {
      case Edit::remove:
        removeTile(s, 0);
        break;
      case Edit::drag: {
        QWindow* w = app->nav->windowHandle();
        const auto centre = [&](int slot) {
          const qreal side = g->cellSide();
          const QPointF c((slot % 5 + 0.5) * side, (slot / 5 + 0.5) * side - g->verticalScrollBar()->value());
          return g->viewport()->mapTo(g->window(), c.toPoint());
        };
        const QPoint from = centre(0), to = centre(2);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i) QTest::mouseMove(w, from + (to - from) * i / 8);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        break;
      }
      case Edit::ctrlRight:
        g->tileAt(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(g->tileAt(0), Qt::Key_Right, Qt::ControlModifier);
        break;
      case Edit::drop:
        ASSERT_TRUE(dropOn(s, {QUrl::fromLocalFile(paths[12])}));
        break;
      case Edit::add:
        dialog.queue(paths[12]);
        click(s->addButton());
        break;
    }
  }

  static QStringList expectedAfter(const QStringList& before, Edit e, const QString& added) {
    QStringList after = before;
    switch (e) {
      case Edit::remove: after.removeAt(0); break;
      case Edit::drag: after.move(0, 2); break;
      case Edit::ctrlRight: after.move(0, 1); break;
      case Edit::drop:
      case Edit::add: after.append(added); break;
    }
    return after;
  }

  // Every tile in view, drawn on screen in its own photo's colour.
  void expectEveryTileInViewShowsItsPhoto(EditScreen* s) {
    const QImage shown = app->nav->screen()->grabWindow(app->nav->winId()).toImage();
    EditGrid* g = s->grid();
    const QRect view = g->viewport()->rect();
    int checked = 0;
    for (int k = 0; k < g->paths().size(); ++k) {
      EditTile* tile = g->tileAt(k);
      if (!tile || !view.contains(tile->geometry().center())) continue;
      ++checked;
      const QRectF picture = tile->pictureRect();
      ASSERT_FALSE(picture.isEmpty()) << "tile " << k;
      const QPoint at = tile->mapTo(tile->window(), picture.center().toPoint());
      ASSERT_GE(paths.indexOf(g->paths()[k]), 0) << g->paths()[k].toStdString() << " not among " << paths.join(",").toStdString();
      const QColor want = colourOf(int(paths.indexOf(g->paths()[k])));
      const QColor got = shown.pixelColor(at);
      EXPECT_LE(qAbs(got.red() - want.red()) + qAbs(got.green() - want.green()) + qAbs(got.blue() - want.blue()), 24)
          << "tile " << k << " shows " << got.name().toStdString() << ", not " << want.name().toStdString();
    }
    EXPECT_GE(checked, 5);
  }

  testing::AssertionResult tilesInViewSettled(EditScreen* s) {
    return waitFor(
        [&] {
          for (int k = 0; k < s->grid()->paths().size(); ++k) {
            EditTile* t = s->grid()->tileAt(k);
            if (t && (!t->isAnswered() || !t->isDecoded())) return false;
          }
          return true;
        }, "every tile in view to be answered and decoded");
  }

  std::unique_ptr<PhotoFolder> folder;
  QStringList paths;
};

TEST_F(TilePicturesTest, EveryTileInViewShowsItsOwnPhotoAfterEachKindOfEdit) {
  const struct {
    const char* name;
    PhotoFolder::Names names;
  } kinds[] = {{"ASCII names", PhotoFolder::Names::ascii},
               {"a host's Japanese names", PhotoFolder::Names::host},
               {"a 200-character Japanese path", PhotoFolder::Names::longPath}};
  const std::pair<const char*, Edit> edits[] = {{"×", Edit::remove},      {"drag", Edit::drag},
                                                {"Ctrl+→", Edit::ctrlRight}, {"drop", Edit::drop},
                                                {"add", Edit::add}};
  for (const auto& kind : kinds) {
    makePhotos(kind.names);
    for (const auto& [editName, e] : edits) {
      for (const Answers answers : {Answers::prompt, Answers::afterFirstPaint}) {
        SCOPED_TRACE(std::string(kind.name) + ", " + editName +
                     (answers == Answers::prompt ? ", prompt answers" : ", answers after the first paint"));
        app.reset();
        restartAppServices();  // the store reads this case's file
        auto existence = std::make_shared<FakeFileExistence>();
        existence->addFiles(paths);
        useFileExistence(existence);
        writeStoreFile(storeFileFor({{"忘年会", paths.mid(0, 12)}}));
        EditScreen* s = openEditor(0, QSize(1280, 720));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(tilesInViewSettled(s));
        ASSERT_GT(s->grid()->verticalScrollBar()->maximum(), 0) << "the grid must scroll";
        const QStringList expected = expectedAfter(s->grid()->paths(), e, paths[12]);
        // Every photo decoded at tile size beforehand, as once the host has scrolled through the
        // set: after the edit every tile takes its picture from the cache, and no fresh decode
        // repaints the grid on its way.
        const qreal inner = s->grid()->tileAt(0)->width() - 2 * EditGrid::tileMargin;
        const int device = int(inner * s->grid()->devicePixelRatioF());
        for (const QString& p : std::as_const(paths)) testContext().images().prefetch(p, QSize(device, device));
        ASSERT_TRUE(waitFor([] { return testContext().images().isIdle(); }, "the image loader to go idle"));

        if (answers == Answers::afterFirstPaint) existence->gate.close();
        edit(s, e);
        ASSERT_TRUE(waitFor([&] { return s->grid()->paths() == expected; }, "the grid to show the expected order"));
        if (answers == Answers::afterFirstPaint) {
          // The new tiles slide to their places and are painted while their existence is still
          // being asked, as on a slow disk.
          EXPECT_TRUE(waitFor([&] { return !s->grid()->reorder()->isSliding(); }, "the tiles to stop sliding into their places", 2000));
          QCoreApplication::processEvents();
          app->nav->repaint();
          existence->gate.open();
        }
        ASSERT_TRUE(tilesInViewSettled(s));
        // Let every paint that was asked for happen, then look.
        EXPECT_TRUE(waitFor([&] { return !s->grid()->reorder()->isSliding(); }, "the tiles to stop sliding into their places", 2000));
        QCoreApplication::processEvents();
        expectEveryTileInViewShowsItsPhoto(s);
      }
    }
  }
  useFileExistence(nullptr);
}

TEST_F(TilePicturesTest, ThreeRemovesInASetOfTwelveLeaveEveryTileWithItsPhoto) {
  makePhotos(PhotoFolder::Names::host);
  for (QSize window : {QSize(1280, 720), QSize(640, 400)}) {
    app.reset();
    restartAppServices();
    writeStoreFile(storeFileFor({{"忘年会", paths.mid(0, 12)}}));
    EditScreen* s = openEditor(0, window);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(tilesInViewSettled(s));
    for (int removed = 0; removed < 3; ++removed) {
      removeTile(s, 0);
      ASSERT_TRUE(tilesInViewSettled(s));
    }
    EXPECT_EQ(s->grid()->paths(), paths.mid(3, 9));
    EXPECT_TRUE(waitFor([&] { return !s->grid()->reorder()->isSliding(); }, "the tiles to stop sliding into their places", 2000));
    QCoreApplication::processEvents();
    expectEveryTileInViewShowsItsPhoto(s);
    saveScreenshot(app->nav.get(), QStringLiteral("editor_three_removed_%1x%2").arg(window.width()).arg(window.height()));
  }
}

}  // namespace
