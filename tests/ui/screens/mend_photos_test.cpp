// CTest labels: text_and_files

#include <QLabel>
#include <QScreen>

#include "platform/images/image_loader.h"
#include "support/console_capture.h"
#include "support/editor_fixture.h"
#include "support/qt_printers.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/widgets/editor_notice.h"

namespace {

// Mending a set whose photos moved, in both editors: a placeholder tile chooses its file anew in
// its own place, and "フォルダから探す" finds moved photos by name. Nothing is saved before "登録".
class MendPhotosTest : public EditorFixture {
 protected:
  // Stores a set of four photos whose second and fourth then move away, and opens it.
  EditScreen* openSetWithMovedPhotos(QSize window = QSize(1280, 720)) {
    set = {photo("01 乾杯.jpg"), photo("02 部長.jpg"), photo("03 集合.jpg"), photo("04 ビンゴ.jpg")};
    writeStoreFile(storeFileFor({{"忘年会 ２０２６", set}}));
    for (int k : {1, 3}) EXPECT_TRUE(QFile::remove(set[k]));
    EditScreen* s = openEditor(0, window);
    EXPECT_TRUE(waitFor([&] { return s->notice()->missingCount() == 2; }, "the editor's notice to count 2 missing photos"));
    return s;
  }
  // Every tile in view shows its picture.
  testing::AssertionResult tilesShown(SetEditorScreen* s) {
    return waitFor(
        [&] {
          for (int k = 0; k < s->grid()->paths().size(); ++k)
            if (EditTile* t = s->grid()->tileAt(k); t && !t->isDecoded()) return false;
          return true;
        }, "every tile in view to show its picture");
  }
  testing::AssertionResult answered(SetEditorScreen* s, int k) {
    return waitFor([&] { return s->grid()->tileAt(k) && s->grid()->tileAt(k)->isAnswered(); }, "the existence answer for the tile");
  }

  QStringList set;
};

TEST_F(MendPhotosTest, AClickOrEnterOnAPlaceholderChoosesItsFileInItsOwnPlace) {
  EditScreen* s = openSetWithMovedPhotos();
  ASSERT_TRUE(answered(s, 1));
  ASSERT_TRUE(answered(s, 3));
  EXPECT_FALSE(s->grid()->tileAt(1)->showsPhoto());
  const QString found = photo("新しい場所/02 部長.jpg");

  // A click on a tile that shows its photo asks nothing; a cancel changes nothing.
  click(s->grid()->tileAt(0));
  EXPECT_TRUE(dialog.requests.empty());
  // The dialog opens once where to open it has been looked up, off the UI thread.
  dialog.queue(std::nullopt);
  click(s->grid()->tileAt(1));
  ASSERT_TRUE(waitFor([&] { return dialog.requests.size() == 1; }, "one request to the open-file dialog"));
  EXPECT_FALSE(dialog.requests[0].folder);
  EXPECT_EQ(s->photoModel->photoPathList, set);

  dialog.queue(found);
  click(s->grid()->tileAt(1));
  ASSERT_TRUE(waitFor([&] { return s->photoModel->photoPathList[1] == found; }, "photo 1 of the set to become the file found"));
  EXPECT_EQ(s->photoModel->photoPathList, QStringList({set[0], found, set[2], set[3]}));
  ASSERT_TRUE(answered(s, 1));
  EXPECT_TRUE(s->grid()->tileAt(1)->showsPhoto());

  // Enter on the focused placeholder does the same.
  const QString other = photo("新しい場所/04 ビンゴ.jpg");
  dialog.queue(other);
  ASSERT_TRUE(answered(s, 3));
  s->grid()->tileAt(3)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(s->grid()->tileAt(3), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return s->photoModel->photoPathList[3] == other; }, "photo 3 of the set to become the other file found"));
  EXPECT_EQ(s->photoModel->photoPathList, QStringList({set[0], found, set[2], other}));
  // The keyboard stays on the mended photo.
  EXPECT_EQ(QApplication::focusWidget(), s->grid()->tileAt(3));

  // Saved only by "登録", at the set's place and in its order.
  PreferencesStore::waitForWrites();
  EXPECT_EQ(storeFileBytes(), storeFileFor({{"忘年会 ２０２６", set}}));
  click(s->registerButton());
  EXPECT_EQ(savedFile(), storeFileFor({{"忘年会 ２０２６", {set[0], found, set[2], other}}}));
}

TEST_F(MendPhotosTest, SearchingAFolderPutsTheMovedPhotosBackInTheirPlaces) {
  VirtualClock clock;
  for (QSize window : {QSize(1280, 720), QSize(640, 400)}) {
    app.reset();
    restartAppServices();
    EditScreen* s = openSetWithMovedPhotos(window);
    EditorNotice* notice = s->notice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->findButton()->isVisible());
    EXPECT_EQ(notice->findButton()->text(), QStringLiteral("フォルダから探す"));
    ASSERT_TRUE(tilesShown(s));
    saveScreenshot(app->nav.get(), QStringLiteral("editor_missing_%1x%2").arg(window.width()).arg(window.height()));

    // The same name twice below the folder: the first in natural name order wins. A name that is
    // found nowhere stays missing; a match deeper than four folders is not looked at, and the host
    // is told that the folder was not searched whole.
    const QString wanted = photo(QStringLiteral("移動先 %1/2 二次会/02 部長.jpg").arg(window.width()));
    photo(QStringLiteral("移動先 %1/10 三次会/02 部長.jpg").arg(window.width()));
    photo(QStringLiteral("移動先 %1/a/b/c/d/e/04 ビンゴ.jpg").arg(window.width()));
    const QString folder = QFileInfo(wanted).dir().absolutePath().section(u'/', 0, -2);
    ConsoleCapture console;
    dialog.queue(folder);
    click(notice->findButton());
    ASSERT_EQ(dialog.requests.back().folder, true);
    ASSERT_TRUE(waitFor([&] { return s->photoModel->photoPathList[1] != set[1]; }, "photo 1 of the set to be replaced"));
    EXPECT_EQ(s->photoModel->photoPathList, QStringList({set[0], QDir::toNativeSeparators(wanted), set[2], set[3]}));
    EXPECT_EQ(console.lines(), QStringList({"Found the missing photo " + set[1] + " at " + QDir::toNativeSeparators(wanted),
                                          "The search in " + folder + " stopped at its limits (20000 entries, 4 folders down)"}));
    EXPECT_EQ(notice->text()->toolTip(),
              QStringLiteral("フォルダが大きすぎて、全部は探せませんでした。1 枚見つけて、元の位置に入れました。まだ 1 枚が見つかっていません。"
                             "写真のある、もっと下のフォルダを選んでください。「登録」で保存されます。"));
    ASSERT_TRUE(waitFor([&] { return notice->missingCount() == 1; }, "the editor's notice to count 1 missing photo"));
    ASSERT_TRUE(tilesShown(s));
    saveScreenshot(app->nav.get(), QStringLiteral("editor_found_in_folder_%1x%2").arg(window.width()).arg(window.height()));
    // Read whole: the words wrap within the notice, which makes room for every line of them, and
    // "フォルダから探す" is as high as the editor's other buttons.
    QLabel* words = notice->text();
    EXPECT_EQ(words->text(), notice->text()->toolTip());
    EXPECT_GE(words->height(), words->heightForWidth(words->width())) << window.width();
    EXPECT_GE(notice->findButton()->height(), s->addButton()->height()) << window.width();
    EXPECT_FALSE(notice->geometry().intersects(s->grid()->geometry()));
    // It stays however long the host reads; the next action in the editor takes it away, and the
    // count of what is still missing stays.
    clock.advance(std::chrono::minutes(10));
    EXPECT_TRUE(notice->message().startsWith(QStringLiteral("フォルダが大きすぎて")));
    type(s, QStringLiteral("！"));
    EXPECT_TRUE(notice->message().isEmpty());
    EXPECT_TRUE(notice->text()->toolTip().startsWith(QStringLiteral("見つからない写真が 1 枚あります")));
    PreferencesStore::waitForWrites();
    EXPECT_EQ(storeFileBytes(), storeFileFor({{"忘年会 ２０２６", set}}));  // nothing saved yet
  }
}

TEST_F(MendPhotosTest, TheFolderButtonShowsOnlyWhileAPhotoIsMissing) {
  const QStringList present{photo("a.jpg"), photo("b.jpg")};
  writeStoreFile(storeFileFor({{"旅行", present}}));
  EditScreen* s = openEditor(0);
  ASSERT_TRUE(answered(s, 1));
  ASSERT_TRUE(waitFor([] { return AppServices::current().imageLoader().isIdle(); }, "the image loader to go idle"));
  EXPECT_FALSE(s->notice()->isVisible());
  // A photo added from a path that is gone makes it appear; removing it makes it go.
  dialog.queue(QStringLiteral("/どこにもない/写真.jpg"));
  click(s->addButton());
  ASSERT_TRUE(waitFor([&] { return s->notice()->isVisible(); }, "the editor's notice to show"));
  EXPECT_EQ(s->notice()->missingCount(), 1);
  removeTile(s, 2);
  ASSERT_TRUE(waitFor([&] { return !s->notice()->isVisible(); }, "the editor's notice to go"));
  // The grid takes the room back.
  EXPECT_NEAR(s->grid()->y(), s->nameField()->geometry().bottom() + 1, 1);
}

TEST_F(MendPhotosTest, ADragOverTheEditorLightsTheGridAndADropOfNothingSaysSo) {
  VirtualClock clock;
  RegisterScreen* s = openRegister();
  const QDir dir = photos.dir();
  dir.mkpath(QStringLiteral("空のフォルダ"));
  const QString empty = dir.filePath(QStringLiteral("空のフォルダ"));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(empty)});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(s, &enter);
  EXPECT_TRUE(s->grid()->isDropHighlighted());
  QDragLeaveEvent leave;
  QApplication::sendEvent(s, &leave);
  EXPECT_FALSE(s->grid()->isDropHighlighted());

  ASSERT_TRUE(dropOn(s, {QUrl::fromLocalFile(empty)}));
  EXPECT_FALSE(s->grid()->isDropHighlighted());
  ASSERT_TRUE(waitFor([&] { return s->notice()->isVisible(); }, "the editor's notice to show"));
  EXPECT_TRUE(s->notice()->text()->toolTip().startsWith(QStringLiteral("追加できる写真がありませんでした。")));
  EXPECT_FALSE(s->notice()->findButton()->isVisible());
  saveScreenshot(app->nav.get(), QStringLiteral("editor_drop_nothing_1280x720"));
  clock.advance(std::chrono::minutes(10));
  EXPECT_TRUE(s->notice()->isVisible());
  // The next change takes it away.
  const QString photoFile = photo("c.jpg");
  ASSERT_TRUE(dropOn(s, {QUrl::fromLocalFile(photoFile)}));
  ASSERT_TRUE(waitFor([&] { return !s->notice()->isVisible(); }, "the editor's notice to go"));
}

// A grey tile says which photo is missing, and its open-file dialog opens where the photo was: its
// own folder, the nearest folder above that still exists, or else where the set's other photos are.
TEST_F(MendPhotosTest, AGreyTileNamesItsPhotoAndItsDialogOpensNearWhereItWas) {
  const QString kept = photo("01 乾杯.jpg");
  const QString sameFolder = photo("02 部長 の あいさつ（長い名前のまま撮った写真）.jpg");
  const QString goneFolder = photo("2025 旅行/二日目/03 集合.jpg");
  const QString nowhere = QStringLiteral("/存在しない フォルダ/04 ビンゴ.jpg");
  QFile::remove(sameFolder);
  QDir(QFileInfo(goneFolder).dir().absolutePath() + QStringLiteral("/..")).removeRecursively();
  const QString photosFolder = QFileInfo(kept).absolutePath();
  const QStringList paths{kept, sameFolder, goneFolder, nowhere};
  writeStoreFile(storeFileFor({{"忘年会 ２０２６", paths}}));
  for (QSize window : {QSize(1280, 720), QSize(640, 400)}) {
    app.reset();
    EditScreen* s = openEditor(0, window);
    for (int k = 1; k < 4; ++k) ASSERT_TRUE(answered(s, k));
    ASSERT_TRUE(tilesShown(s));
    saveScreenshot(app->nav.get(), QStringLiteral("editor_missing_names_%1x%2").arg(window.width()).arg(window.height()));
    const QString expectedStart[] = {QString(), photosFolder, photosFolder, photosFolder};
    for (int k = 1; k < 4; ++k) {
      EditTile* tile = s->grid()->tileAt(k);
      EXPECT_EQ(tile->shownName(), QFileInfo(paths[k]).fileName());
      EXPECT_TRUE(tile->toolTip().contains(QDir::toNativeSeparators(paths[k]))) << tile->toolTip().toStdString();
      dialog.queue(std::nullopt);
      click(tile);
      ASSERT_TRUE(waitFor([&] { return !dialog.requests.empty(); }, "a request to the open-file dialog")) << k;
      EXPECT_EQ(dialog.requests.back().startIn, QDir::toNativeSeparators(expectedStart[k])) << k;
      dialog.requests.clear();
    }
  }
}

}  // namespace
