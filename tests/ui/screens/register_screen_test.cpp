// CTest labels: text_and_files

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "support/console_capture.h"
#include "support/drain_to_quiet.h"
#include "support/editor_fixture.h"
#include "support/test_services.h"
#include "support/wait_for.h"

namespace {

class RegisterScreenTest : public EditorFixture {};

TEST_F(RegisterScreenTest, ANewScreenIsEmptyAndLaidOutFromTheWidth) {
  RegisterScreen* s = openRegister();
  EXPECT_EQ(s->header()->titleLabel()->text(), QStringLiteral("写真の追加・削除"));
  EXPECT_TRUE(s->nameField()->lineEdit()->text().isEmpty());
  EXPECT_EQ(s->nameField()->label()->text(), QStringLiteral("セットの名前"));
  EXPECT_EQ(s->grid()->madeTiles(), 0);
  const QStringList labels{s->addButton()->text(), s->secondButton()->text(), s->registerButton()->text()};
  EXPECT_EQ(labels, QStringList({"写真を追加", "写真を全て削除", "登録"}));
  EXPECT_EQ(s->addButton()->fill(), theme::blue);
  EXPECT_EQ(s->secondButton()->fill(), theme::red);
  EXPECT_EQ(s->registerButton()->fill(), theme::green);
  // toSize() rounds to the nearest pixel: 1280 / 1.3 = 984.6 gives 985 wide, and 1280 / 8 gives
  // 160 high. The header's left edge below is 1280 / 80 = 16.
  EXPECT_EQ(s->nameField()->size(), QSizeF(1280 / 1.3, 1280 / 8.0).toSize());
  EXPECT_EQ(s->header()->x(), qRound(1280 / 80.0));
  // The three buttons have equal room before, between and after them.
  const int gap1 = s->secondButton()->x() - (s->addButton()->x() + s->addButton()->width());
  const int gap2 = s->registerButton()->x() - (s->secondButton()->x() + s->secondButton()->width());
  EXPECT_NEAR(gap1, gap2, 2);
  // The room before the first button is measured from x = 24, not from the window's edge. The
  // tolerance of 2 absorbs the rounding of positions and widths to whole pixels.
  EXPECT_NEAR(s->addButton()->x() - (16 + 8), gap1, 2);
}

// A set is a list, not a collection of unique paths: picking a file again appends it again, and
// saving keeps both entries. The set already stored has to come through unchanged and stay in
// front of the new one.
TEST_F(RegisterScreenTest, TheSameFileTwiceIsSavedTwiceAsTheLastSet) {
  writeStoreFile(storeFileFor({{"前からの", {"/old.jpg"}}}));
  const QString a = photo("a.jpg");
  RegisterScreen* s = openRegister();
  type(s, QStringLiteral("旅行"));
  // The fake dialog answers one request per click, in the order queued. Three clicks therefore
  // make three requests but two photos, because the middle answer is a cancel.
  dialog.queue(a);
  dialog.queue(std::nullopt);  // a cancel changes nothing
  dialog.queue(a);
  for (int i = 0; i < 3; ++i) click(s->addButton());
  ASSERT_EQ(dialog.requests.size(), 3u);
  EXPECT_EQ(dialog.requests[0].filterLabel, QStringLiteral("images"));
  EXPECT_EQ(dialog.requests[0].extensions, QStringList({"jpg", "jpeg", "png", "heic", "heif", "avif", "webp"}));
  EXPECT_EQ(s->grid()->paths(), QStringList({a, a}));
  // The tile may not exist yet while the grid is being filled, so the pointer is tested before
  // isDecoded() is called on it.
  ASSERT_TRUE(waitFor([&] { return s->grid()->tileAt(1) && s->grid()->tileAt(1)->isDecoded(); }, "tile 1 of the editor to show its decoded photo"));
  EXPECT_TRUE(s->grid()->tileAt(1)->showsPhoto());

  click(s->registerButton());
  EXPECT_EQ(savedFile(), storeFileFor({{"前からの", {"/old.jpg"}}, {"旅行", {a, a}}}));
  EditListScreen* list = freshList();
  ASSERT_EQ(list->list()->sets()->size(), 2);
  EXPECT_EQ(list->list()->cardAt(1)->text(), QStringLiteral("旅行"));
}

// Neither a name nor a photo is required for saving. The result is a second set with an empty
// title and an empty list, which still gets its own card in the list.
TEST_F(RegisterScreenTest, AnEmptyNameAndNoPhotosAreSavedAsACardWithoutText) {
  writeStoreFile(storeFileFor({{"z", {}}}));
  click(openRegister()->registerButton());
  EXPECT_EQ(savedFile(), storeFileFor({{"z", {}}, {"", {}}}));
  EditListScreen* list = freshList();
  ASSERT_NE(list->list()->cardAt(1), nullptr);
  EXPECT_TRUE(list->list()->cardAt(1)->text().isEmpty());
}

// Removal must go by where a tile stands now, not by where its photo was first added. Taking
// position 0 twice from 0, 1, 2 leaves 1, 2 and then 2; a tile that remembered its old index 1
// would take away 2.jpg in the second step.
TEST_F(RegisterScreenTest, RemoveBadgesActOnTheCurrentPositions) {
  const QStringList paths{photo("0.jpg"), photo("1.jpg"), photo("2.jpg")};
  RegisterScreen* s = openRegister();
  s->registerState().appendPhotos(paths);
  removeTile(s, 0);
  EXPECT_EQ(s->grid()->paths(), QStringList({paths[1], paths[2]}));
  removeTile(s, 0);
  EXPECT_EQ(s->registerState().registration.photoPathList, QStringList{paths[2]});
  EXPECT_EQ(s->grid()->madeTiles(), 1);
}

TEST_F(RegisterScreenTest, ClearingAllEmptiesTheGridAndKeepsTheName) {
  RegisterScreen* s = openRegister();
  // The spy counts the state's change signal, which is what asks for a redraw. It is attached
  // before the first click so that clearing an already empty list is counted as well.
  QSignalSpy redraws(&s->registerState(), &SetEditorState::changed);
  click(s->secondButton());  // on an empty list: a redraw and nothing else
  EXPECT_EQ(redraws.count(), 1);
  type(s, QStringLiteral("名前"));
  s->registerState().appendPhotos({photo("a.jpg"), photo("b.jpg")});
  click(s->secondButton());
  EXPECT_TRUE(s->registerState().registration.photoPathList.isEmpty());
  EXPECT_EQ(s->grid()->madeTiles(), 0);
  EXPECT_EQ(s->nameField()->lineEdit()->text(), QStringLiteral("名前"));
}

// Adding photos and resizing both redraw the editor while the user may be in the middle of a name.
// The caret is put at 2, inside ABCD, because a field that had its text set anew would move it to
// the end, 4.
TEST_F(RegisterScreenTest, TheNameCaretAndFocusSurviveRedrawsAndResizes) {
  RegisterScreen* s = openRegister();
  QLineEdit* field = s->nameField()->lineEdit();
  field->setFocus();
  type(s, QStringLiteral("ABCD"));
  field->setCursorPosition(2);
  QSignalSpy redraws(&s->registerState(), &SetEditorState::changed);
  dialog.queue(photo("a.jpg"));
  click(s->addButton());
  field->setFocus();  // the click moved the focus to the button, as a real click does
  // One accepted photo means one redraw. This is checked before the direct appendPhotos() below,
  // which changes the state again.
  EXPECT_EQ(redraws.count(), 1);
  EXPECT_EQ(s->registerState().registration.title, QStringLiteral("ABCD"));
  s->registerState().appendPhotos({photo("b.jpg")});
  EXPECT_EQ(field->text(), QStringLiteral("ABCD"));
  EXPECT_EQ(field->cursorPosition(), 2);
  EXPECT_TRUE(field->hasFocus());
  app->resize(QSize(800, 600));
  EXPECT_EQ(field->text(), QStringLiteral("ABCD"));
  // The field object is the same one as before the resize but follows the new width: 800 / 1.3 =
  // 615.4 gives 615, and 800 / 8 gives 100.
  EXPECT_EQ(s->nameField()->size(), QSizeF(800 / 1.3, 800 / 8.0).toSize());
}

// The field already shows what was typed, so the state takes the text over silently. The title is
// kept current by keystroke, deletions included: a, ab, then a again after Backspace.
TEST_F(RegisterScreenTest, TypingStoresEveryChangeWithoutARedraw) {
  RegisterScreen* s = openRegister();
  QSignalSpy redraws(&s->registerState(), &SetEditorState::changed);
  type(s, QStringLiteral("ab"));
  QTest::keyClick(s->nameField()->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(s->registerState().registration.title, QStringLiteral("a"));
  // Enter saves nothing and leaves nothing.
  QTest::keyClick(s->nameField()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(redraws.count(), 0);
  EXPECT_EQ(app->top<RegisterScreen>(), s);
  // No store file was written at the start of this test, so a null result shows that neither
  // typing nor Enter created one.
  EXPECT_TRUE(savedFile().isNull());
}

TEST_F(RegisterScreenTest, TabMovesFromTheFieldThroughTheActionButtons) {
  RegisterScreen* s = openRegister();
  // Qt reports a focus widget for the application only while one of its windows is active. Without
  // this wait focusWidget() could be null, and the key clicks below would have no target.
  app->nav->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app->nav->window()));
  s->nameField()->lineEdit()->setFocus();
  QWidget* expected[] = {s->addButton(), s->secondButton(), s->registerButton()};
  for (QWidget* next : expected) {
    // Tab is sent to whatever holds the focus at the moment, so one wrong step in the chain also
    // makes the later steps fail.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
}

TEST_F(RegisterScreenTest, TheBackArrowWritesNothing) {
  writeStoreFile(storeFileFor({{"a", {}}}));
  RegisterScreen* s = openRegister();
  type(s, QStringLiteral("捨てる"));
  click(s->header()->backButton());
  EXPECT_EQ(freshList()->list()->sets()->size(), 1);
  // The list is counted first and the file compared second, so a set that was dropped from the
  // screen but still written would be noticed.
  EXPECT_EQ(savedFile(), storeFileFor({{"a", {}}}));
}

// Every editor loads all stored sets; one left behind on the stack must not keep them, nor keep
// what a load that ends after it was left delivers.
TEST_F(RegisterScreenTest, ALeftEditorLetsGoOfTheStoredSets) {
  writeStoreFile(storeFileFor({{"a", {}}}));
  RegisterScreen* s = openRegister();
  // The sets must have arrived before the editor is left; otherwise the empty optional below would
  // prove nothing about letting go of them.
  ASSERT_TRUE(waitFor([&] { return s->registerState().photoModelList.has_value(); }, "the register screen's sets to load"));
  click(s->header()->backButton());
  app->settle();
  // Leaving covers the editor and does not destroy it, which is why s can still be read here and
  // why the memory it holds matters.
  EXPECT_TRUE(s->isCovered());
  EXPECT_FALSE(s->registerState().photoModelList.has_value());

  EditListScreen* list = freshList();
  restartAppServices();  // the next editor's load reads the file again, behind the gate
  files->readGate.close();
  QTest::mouseClick(list->newButton(), Qt::LeftButton);
  app->settle();
  auto* slow = app->top<RegisterScreen>();
  ASSERT_NE(slow, nullptr);
  // Confirms that the gate really holds the load back. If it had finished already, the rest would
  // merely repeat the first half of the test.
  ASSERT_TRUE(slow->registerState().isLoading());
  click(slow->header()->backButton());
  app->settle();
  // The load is let through only after the editor was left, so its result reaches a covered
  // screen. It must end as finished, with the sets thrown away and without an error.
  files->readGate.open();
  ASSERT_TRUE(waitFor([&] { return !slow->registerState().isLoading(); }, "the register screen to finish loading"));
  EXPECT_FALSE(slow->registerState().photoModelList.has_value());
  EXPECT_TRUE(slow->registerState().loadError.isEmpty());
}

// Two ways a photo can fail: the file is not there, or it is there but holds no image. In both
// cases the path stays in the set and only the tile changes, so a file that returns is shown
// again.
TEST_F(RegisterScreenTest, MissingAndUndecodableFilesShowThePlaceholderUntilPutBack) {
  const QString moved = photo("moved.jpg");
  const QString broken = photos.bytes(QStringLiteral("broken.jpg"), "not a JPEG");
  RegisterScreen* s = openRegister();
  s->registerState().appendPhotos({moved, broken});
  const auto tile = [&](int k) { return s->grid()->tileAt(k); };
  // isDecoded() turns true for the broken file too, since its tile then shows the decoded
  // placeholder. showsPhoto() is what tells the photo and the placeholder apart.
  ASSERT_TRUE(waitFor([&] { return tile(0)->isDecoded() && tile(1)->isDecoded(); }, "tiles 0 and 1 to show their photos"));
  EXPECT_TRUE(tile(0)->showsPhoto());
  EXPECT_FALSE(tile(1)->showsPhoto());
  EXPECT_TRUE(tile(1)->pictureFile().endsWith(QStringLiteral("errorImage.png")));

  ASSERT_TRUE(QFile::rename(moved, moved + QStringLiteral(".away")));
  // Moving the file sends no notice to the editor; the rebuild makes the tile ask again whether
  // its file exists. The resize further down has the same effect once the file is back.
  s->rebuild();
  ASSERT_TRUE(waitFor([&] { return tile(0)->isAnswered(); }, "the existence answer for tile 0"));
  EXPECT_FALSE(tile(0)->showsPhoto());
  EXPECT_EQ(s->registerState().registration.photoPathList, QStringList({moved, broken}));
  ASSERT_TRUE(QFile::rename(moved + QStringLiteral(".away"), moved));
  app->resize(QSize(1000, 700));
  ASSERT_TRUE(waitFor([&] { return tile(0)->isAnswered(); }, "the existence answer for tile 0"));
  EXPECT_TRUE(tile(0)->showsPhoto());
}

// The drop mixes what is taken with what is passed over. A folder is replaced, at its own place in
// the drop, by the images directly inside it; trip/sub is not entered. Numbers in names sort by
// value, so 2.Jpeg comes before 10.jpg, and the case of an extension does not matter.
TEST_F(RegisterScreenTest, DroppedImageFilesAndFoldersAreAddedInOrderWithOneRedraw) {
  const QString a = photo("a.JPG");
  const QString c = photo("c.png");
  const QString j = photo("j.jpeg");
  const QDir dir = photos.dir();
  // A folder whose name looks like an image file: it must be treated as a folder, and being empty
  // it yields a console line instead of a photo.
  dir.mkpath(QStringLiteral("folder.png"));
  dir.mkpath(QStringLiteral("trip/sub"));
  const QString t10 = photo("trip/10.jpg"), t2 = photo("trip/2.Jpeg"), tb = photo("trip/B.png");
  photo("trip/sub/1.jpg");
  RegisterScreen* s = openRegister();
  QSignalSpy redraws(&s->registerState(), &SetEditorState::changed);
  ConsoleCapture console;
  ASSERT_TRUE(dropOn(s, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder.png"))),
                         QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt"))),
                         QUrl(QStringLiteral("https://example.com/x.jpg")), QUrl::fromLocalFile(c),
                         QUrl::fromLocalFile(dir.filePath(QStringLiteral("trip"))), QUrl::fromLocalFile(j)}));
  ASSERT_TRUE(waitFor([&] { return redraws.count() > 0; }, "the editor to redraw with the dropped photos"));
  EXPECT_EQ(s->registerState().registration.photoPathList, QStringList({a, c, t2, t10, tb, j}));
  EXPECT_EQ(s->grid()->paths(), s->registerState().registration.photoPathList);
  EXPECT_EQ(console.lines(), QStringList({QStringLiteral("No image file in the folder ") +
                                        QDir::toNativeSeparators(dir.filePath(QStringLiteral("folder.png")))}));
  // The wait above ends at the first redraw. Draining whatever is still pending gives a second one
  // the chance to show up before the count is checked.
  ASSERT_TRUE(drainToQuiet());
  EXPECT_EQ(redraws.count(), 1);

  // A folder without images adds nothing, asks for no redraw and says so on the console.
  dir.mkpath(QStringLiteral("nothing"));
  ASSERT_TRUE(dropOn(s, {QUrl::fromLocalFile(dir.filePath(QStringLiteral("nothing")))}));
  ASSERT_TRUE(waitFor([&] { return console.lines().size() == 2; }, "a second console line"));
  EXPECT_EQ(console.lines()[1], QStringLiteral("No image file in the folder ") +
                                  QDir::toNativeSeparators(dir.filePath(QStringLiteral("nothing"))));
  ASSERT_TRUE(drainToQuiet());
  EXPECT_EQ(redraws.count(), 1);
  EXPECT_EQ(s->registerState().registration.photoPathList.size(), 6);

  // A drop of nothing an editor can take is refused at the door.
  EXPECT_FALSE(dropOn(s, {QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt"))),
                          QUrl(QStringLiteral("https://example.com/y.png"))}));
  // The door looks at names only, never at the disk (a share may hang): a name without a file's
  // extension may be a folder, and is let in even where nothing is there; folders named with
  // dates or dots are folders too.
  for (const char* name : {"/存在しない フォルダ/旅行 2025", "/存在しない フォルダ/2025.12.24 忘年会", "/存在しない/写真.2025"})
    EXPECT_TRUE(dropOn(s, {QUrl::fromLocalFile(QString::fromUtf8(name))})) << name;
}

// A save needs the stored sets, because the new one is appended to them. While they are still
// loading the press is remembered, and the editor stays on top until the file has been read and
// written.
TEST_F(RegisterScreenTest, ASavePressedDuringASlowLoadWaitsAndSavesOnce) {
  writeStoreFile(storeFileFor({{"a", {}}}));
  EditListScreen* list = openEditList();
  restartAppServices();  // the editor's load reads the file again, behind the gate
  files->readGate.close();
  QTest::mouseClick(list->newButton(), Qt::LeftButton);
  app->settle();
  auto* s = app->top<RegisterScreen>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->registerState().isLoading());
  type(s, QStringLiteral("新"));
  click(s->registerButton());
  click(s->registerButton());  // impatient
  EXPECT_EQ(app->top<RegisterScreen>(), s);
  files->readGate.open();
  // The old list is still on the stack, so finding a list on top is not enough: it has to be a
  // different object from the one the editor was opened from.
  ASSERT_TRUE(waitFor([&] { return app->top<EditListScreen>() && app->top<EditListScreen>() != list; }, "a fresh list of sets to edit on top"));
  // Both presses came before the load ended. Had each been carried out, the new set would stand in
  // the file twice.
  EXPECT_EQ(savedFile(), storeFileFor({{"a", {}}, {"新", {}}}));
  EXPECT_EQ(freshList()->list()->sets()->size(), 2);
}

// One way in which the stored sets cannot be read: either the file's bytes are at fault, or the
// bytes are fine and the lookup of the folder fails.
struct BrokenStore {
  const char* name;
  QByteArray file;
  bool lookupFails = false;
};

// CTest lists each case by its name.
void PrintTo(const BrokenStore& c, std::ostream* out) { *out << c.name; }

class RegisterOverAnUnreadableStore : public EditorFixture, public ::testing::WithParamInterface<BrokenStore> {};

// An editor that could not read the stored sets must not save, since writing its own set alone
// would replace the others. The user gets a dialog, returns to the same editor with name and photo
// intact, and the file stays the same byte for byte.
TEST_P(RegisterOverAnUnreadableStore, NothingIsWrittenAndTheEditorKeepsItsWork) {
  writeStoreFile(GetParam().file);
  // Set before the editor is opened, so that its load already meets the failing lookup.
  if (GetParam().lookupFails) system->knownFolder = {AppSupportSystem::KnownFolderStatus::invalidArgument, 0x80070057, {}};
  RegisterScreen* s = openRegister();
  EXPECT_FALSE(s->registerState().photoModelList.has_value());
  type(s, QStringLiteral("大事な名前"));
  s->registerState().appendPhotos({photo("a.jpg")});
  click(s->registerButton());
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  DialogCard* d = topDialog();
  EXPECT_EQ(d->title()->text(), QStringLiteral("保存されたセットを読み込めないため、保存しませんでした。"));
  ASSERT_NE(d->body(), nullptr);
  EXPECT_FALSE(d->body()->text().isEmpty());
  EXPECT_EQ(d->button(0)->text(), QStringLiteral("戻る"));
  saveScreenshot(app->nav.get(), QStringLiteral("register_unreadable_%1").arg(QString::fromLatin1(GetParam().name)));
  click(d->button(0));
  EXPECT_EQ(app->top<RegisterScreen>(), s);
  EXPECT_EQ(s->nameField()->lineEdit()->text(), QStringLiteral("大事な名前"));
  EXPECT_EQ(s->grid()->paths().size(), 1);
  EXPECT_EQ(savedFile(), GetParam().file);
}

// The first five damage different layers: the outer JSON is cut off, a byte is not valid UTF-8, a
// set lacks its title, a set's own text is not JSON, and a list entry is not a string. The last
// file is a valid empty list, so there the lookup alone prevents the save. GoogleTest accepts only
// letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(
    StoreCases, RegisterOverAnUnreadableStore,
    ::testing::Values(BrokenStore{"NotJson", "{\"pkrmapp.photoListKey\":["},
                      BrokenStore{"InvalidUtf8", "{\"pkrmapp.photoListKey\":[\"\xff\"]}"},
                      BrokenStore{"SetWithoutTitle", "{\"pkrmapp.photoListKey\":[\"{\\\"photoPathList\\\":[]}\"]}"},
                      BrokenStore{"SetNotJson", "{\"pkrmapp.photoListKey\":[\"{\"]}"},
                      BrokenStore{"ListOfNumbers", "{\"pkrmapp.photoListKey\":[1]}"},
                      BrokenStore{"FolderLookupFails", "{\"pkrmapp.photoListKey\":[]}", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisterScreenTest, AFailedWriteIsShownOverTheFreshList) {
  RegisterScreen* s = openRegister();
  // The store's folder becomes a file, so the write cannot replace the store file.
  QDir(folder()).removeRecursively();
  QFile blocker(folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ConsoleCapture console;
  click(s->registerButton());
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  EXPECT_EQ(topDialog()->title()->text(), QStringLiteral("セットを保存できませんでした。"));
  // The host reads what happened in Japanese; the exact error is on the console.
  EXPECT_TRUE(topDialog()->body()->text().startsWith(QStringLiteral("表示されているセットは、ファイルに保存されていません。")));
  // Exactly one line: the failure is reported once, not repeated by a retry.
  EXPECT_EQ(console.lines().filter(QStringLiteral("Error saving preferences to disk: Could not create the folder")).size(), 1);
  // Beneath the dialog, the fresh list shows the memory copy, as the store keeps it.
  auto* list = qobject_cast<EditListScreen*>(app->nav->entry(app->nav->depth() - 2));
  ASSERT_NE(list, nullptr);
  click(topDialog()->button(0));
  // Closing the dialog uncovers the very list that lay beneath it; no further one is opened.
  EXPECT_EQ(app->top<EditListScreen>(), list);
}

TEST_F(RegisterScreenTest, Screenshots) {
  for (QSize size : {QSize(1280, 720), QSize(800, 600)}) {
    // The previous harness is taken down before the next size is opened, which also ends the life
    // of the earlier editor and its tiles.
    app.reset();
    RegisterScreen* s = openRegister(size);
    type(s, QStringLiteral("夏の旅行"));
    // The shapes cover wide, tall, square, very wide and tiny pictures plus a missing file, since
    // the place of the badge depends on the picture's rectangle and not on the tile's.
    QStringList paths{photo("w.jpg", {400, 300}), photo("t.jpg", {300, 400}), QStringLiteral("/nowhere/gone.jpg"),
                      photo("s.jpg", {200, 200}), photo("x.jpg", {640, 200}), photo("y.jpg", {50, 40})};
    s->registerState().appendPhotos(paths);
    ASSERT_TRUE(waitFor([&] {
      for (int k = 0; k < paths.size(); ++k)
        if (!s->grid()->tileAt(k) || !s->grid()->tileAt(k)->isDecoded()) return false;
      return true;
    }, "every tile to show its photo"));
    // The badge sits on the picture's top right corner.
    for (int k = 0; k < paths.size(); ++k) {
      EditTile* t = s->grid()->tileAt(k);
      const QRect badge = t->badge()->parentWidget()->geometry();
      EXPECT_TRUE(badge.intersects(t->pictureRect().toRect())) << k;
      // The badge reaches past the picture's right edge by the tile margin. QRect::right() is one
      // less than x + width, and that pixel and the rounding fit in the tolerance of 2.
      EXPECT_NEAR(badge.right(), t->pictureRect().right() + EditGrid::tileMargin, 2) << k;
    }
    saveScreenshot(app->nav.get(), QStringLiteral("register_%1x%2").arg(size.width()).arg(size.height()));
  }
}

}  // namespace
