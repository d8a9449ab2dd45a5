// CTest labels: text_and_files

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "support/editor_fixture.h"
#include "support/test_services.h"
#include "support/wait_for.h"

namespace {

// Adds one gesture to the shared editor fixture. The tests below lean on the base for opening an
// editor, typing, removing tiles and reading the store file back.
class EditScreenTest : public EditorFixture {
 protected:
  // Clicks on the dimmed backdrop, away from the dialog.
  void clickOutsideDialog() {
    // The top of the navigator is the backdrop only while a dialog is open, so call this after the
    // question has appeared; otherwise the click lands on the screen itself. The point (5, 5) is
    // counted from the widget's top left corner, far from a centred card.
    QWidget* barrier = app->nav->top();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
  }
};

// Compares model pointers, so an editor that worked on an equal copy would fail even with the
// right title and photos. The missing path must stay in the grid beside the existing one, in
// stored order.
TEST_F(EditScreenTest, ATapOpensTheVerySetOfTheListAtItsPosition) {
  const QString a = photo("a.jpg");
  writeStoreFile(storeFileFor({{"一", {}}, {"二", {a, "/gone.jpg"}}}));
  // Taken before the tap: a covered list lets go of its sets.
  EditListScreen* list = openEditList(QSize(1280, 720));
  // Stops here if the list holds no sets, because the next line dereferences them.
  ASSERT_TRUE(list->list()->sets());
  const PhotoModelPtr shown = list->list()->sets()->at(1);
  QTest::mouseClick(list->list()->cardAt(1), Qt::LeftButton);
  EditScreen* s = loadedEditorOnTop<EditScreen>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->photoModel, shown);  // the list's own object, not a copy
  EXPECT_EQ(s->setIndex, 1);
  EXPECT_EQ(s->nameField()->lineEdit()->text(), QStringLiteral("二"));
  EXPECT_EQ(s->grid()->paths(), QStringList({a, "/gone.jpg"}));
  EXPECT_EQ(s->secondButton()->text(), QStringLiteral("セットを削除"));
  EXPECT_EQ(s->secondButton()->fill(), theme::grey);
  // At a width of 1280 this is 12.8, rounded to 13. The name field below comes to 985 x 128 (984.6
  // rounded up) and the register button to 320 wide.
  EXPECT_EQ(s->header()->x(), qRound(1280 / 100.0));
  EXPECT_EQ(s->nameField()->size(), QSizeF(1280 / 1.3, 1280 / 10.0).toSize());
  EXPECT_EQ(s->registerButton()->width(), qRound(1280 / 4.0));
}

// The edited set sits between two others, so a save that appended it, or wrote it at another
// index, would change the expected file.
TEST_F(EditScreenTest, ARenameIsSavedAtTheSetsOwnPosition) {
  writeStoreFile(storeFileFor({{"a", {}}, {"b", {"/1.jpg"}}, {"c", {}}}));
  EditScreen* s = openEditor(1);
  type(s, QStringLiteral("改"));
  EXPECT_EQ(s->photoModel->title, QStringLiteral("b改"));  // changed in place at once
  // The answer has to be queued before the click that opens the file dialog.
  dialog.queue(QStringLiteral("/2.jpg"));
  click(s->addButton());
  click(s->registerButton());
  EXPECT_EQ(savedFile(), storeFileFor({{"a", {}}, {"b改", {"/1.jpg", "/2.jpg"}}, {"c", {}}}));
  EXPECT_EQ(freshList()->list()->cardAt(1)->text(), QStringLiteral("b改"));
}

TEST_F(EditScreenTest, SavingWithoutAChangeWritesTheSameContent) {
  const QByteArray stored = storeFileFor({{"a", {"/1.jpg"}}, {"b", {}}});
  writeStoreFile(stored);
  click(openEditor(0)->registerButton());
  EXPECT_EQ(savedFile(), stored);
}

// Changes both the title and the photos, then checks the list, a reopened editor and the file. An
// edit changes the model in place, so a list still showing that object would give itself away with
// "元X".
TEST_F(EditScreenTest, TheBackArrowLosesTheChanges) {
  writeStoreFile(storeFileFor({{"元", {"/1.jpg", "/2.jpg"}}}));
  EditScreen* s = openEditor(0);
  type(s, QStringLiteral("X"));
  removeTile(s, 0);
  click(s->header()->backButton());
  EditListScreen* list = freshList();
  EXPECT_EQ(list->list()->cardAt(0)->text(), QStringLiteral("元"));
  click(list->list()->cardAt(0));
  app->settle();
  auto* again = app->top<EditScreen>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->nameField()->lineEdit()->text(), QStringLiteral("元"));
  EXPECT_EQ(again->grid()->paths(), QStringList({"/1.jpg", "/2.jpg"}));
  EXPECT_EQ(savedFile(), storeFileFor({{"元", {"/1.jpg", "/2.jpg"}}}));
}

TEST_F(EditScreenTest, MovedPhotosShowAsPlaceholdersAndTheRestIsSaved) {
  const QString kept = photo("kept.jpg");
  writeStoreFile(storeFileFor({{"s", {"/moved/1.jpg", kept, "/moved/2.jpg"}}}));
  EditScreen* s = openEditor(0);
  // Until a tile has its existence answer, whether it shows a photo proves nothing, so both
  // answers are awaited first.
  ASSERT_TRUE(waitFor([&] { return s->grid()->tileAt(0)->isAnswered() && s->grid()->tileAt(1)->isAnswered(); }, "the existence answers for tiles 0 and 1"));
  EXPECT_FALSE(s->grid()->tileAt(0)->showsPhoto());
  EXPECT_TRUE(s->grid()->tileAt(1)->showsPhoto());
  // The higher index goes first. Removing tile 0 first would move "/moved/2.jpg" from index 2 to
  // 1, and the second removal would miss it.
  removeTile(s, 2);
  removeTile(s, 0);
  click(s->registerButton());
  EXPECT_EQ(savedFile(), storeFileFor({{"s", {kept}}}));
}

TEST_F(EditScreenTest, EmptyingTheSetSavesAnEmptyList) {
  writeStoreFile(storeFileFor({{"s", {"/1.jpg", "/2.jpg"}}}));
  EditScreen* s = openEditor(0);
  removeTile(s, 1);
  removeTile(s, 0);
  // The set itself survives without photos: the file keeps "s" with an empty list rather than
  // dropping the entry.
  EXPECT_EQ(s->grid()->madeTiles(), 0);
  click(s->registerButton());
  EXPECT_EQ(savedFile(), storeFileFor({{"s", {}}}));
}

TEST_F(EditScreenTest, TheDeleteQuestionClosesOnNoAndOnAClickOutside) {
  writeStoreFile(storeFileFor({{"s", {"/1.jpg", "/2.jpg"}}}));
  EditScreen* s = openEditor(0);
  type(s, QStringLiteral("未保存"));
  removeTile(s, 0);
  // Created after the typing and the removal, so it counts only the redraws that come with the two
  // questions.
  QSignalSpy redraws(&s->editState(), &SetEditorState::changed);
  // The first round answers いいえ, the second clicks the backdrop. Both must leave the same editor
  // on top with its unsaved edits intact.
  for (int way = 0; way < 2; ++way) {
    click(s->secondButton());
    DialogCard* d = topDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title()->text(), QStringLiteral("セットを削除しますか？"));
    EXPECT_EQ(d->button(0)->text(), QStringLiteral("いいえ"));
    EXPECT_EQ(d->button(1)->text(), QStringLiteral("はい"));
    if (way == 0) click(d->button(0));
    else clickOutsideDialog();
    EXPECT_EQ(app->top<EditScreen>(), s);
  }
  EXPECT_EQ(redraws.count(), 2);  // each question comes with a redraw of the editor
  EXPECT_EQ(s->nameField()->lineEdit()->text(), QStringLiteral("s未保存"));
  EXPECT_EQ(s->grid()->paths(), QStringList{"/2.jpg"});
  EXPECT_EQ(savedFile(), storeFileFor({{"s", {"/1.jpg", "/2.jpg"}}}));
  saveScreenshot(app->nav.get(), QStringLiteral("edit_after_question"));
}

// One deletion: the sets stored beforehand, the index opened and the sets expected to remain. The
// set at that index needs at least one photo, since the test removes its tile 0. The name becomes
// part of the test name and of a screenshot's file name, so keep it to letters and digits.
struct DeleteCase {
  const char* name;
  QList<StoredSet> stored;
  int index;
  QList<StoredSet> after;
};

class DeleteSet : public EditorFixture, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteSet, YesDeletesTheStoredSetAsAWhole) {
  const DeleteCase& c = GetParam();
  writeStoreFile(storeFileFor(c.stored));
  EditScreen* s = openEditor(c.index);
  type(s, QStringLiteral("変更"));  // changes made before はい are saved nowhere
  removeTile(s, 0);
  click(s->secondButton());
  saveScreenshot(app->nav.get(), QStringLiteral("edit_delete_question_%1").arg(QString::fromLatin1(c.name)));
  click(topDialog()->button(1));
  EditListScreen* list = freshList();
  EXPECT_EQ(savedFile(), storeFileFor(c.after));
  // Must hold before the loop, which asks for one card per expected set.
  ASSERT_EQ(list->list()->sets()->size(), c.after.size());
  for (int i = 0; i < c.after.size(); ++i) EXPECT_EQ(list->list()->cardAt(i)->text(), c.after[i].first);
  EXPECT_EQ(app->nav->top(), list);  // the dialog is gone
}

// Covers a store left empty, later sets moving up (b from 1 to 0, c from 2 to 1) and an earlier
// set staying where it was.
INSTANTIATE_TEST_SUITE_P(
    Positions, DeleteSet,
    ::testing::Values(DeleteCase{"OnlySet", {{"s", {"/1.jpg"}}}, 0, {}},
                      DeleteCase{"FirstOfThree", {{"a", {"/1.jpg"}}, {"b", {}}, {"c", {"/3.jpg"}}}, 0, {{"b", {}}, {"c", {"/3.jpg"}}}},
                      DeleteCase{"LastOfTwo", {{"a", {"/1.jpg"}}, {"b", {"/2.jpg"}}}, 1, {{"a", {"/1.jpg"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditScreenTest, YesDuringASlowLoadWaitsAndThenDeletes) {
  writeStoreFile(storeFileFor({{"a", {}}, {"b", {}}}));
  EditListScreen* list = openEditList();
  restartAppServices();  // the editor's load reads the file again, behind the gate
  files->readGate.close();
  click(list->list()->cardAt(0));
  app->settle();
  auto* s = app->top<EditScreen>();
  ASSERT_NE(s, nullptr);
  // Proves that the closed gate really holds the load back, so that はい is pressed while it is
  // still running.
  EXPECT_TRUE(s->editState().isLoading());
  click(s->secondButton());
  click(topDialog()->button(1));
  EXPECT_EQ(app->top<EditScreen>(), s);
  files->readGate.open();
  // Comparing with the old pointer tells a newly opened list from the one the editor was opened
  // from.
  ASSERT_TRUE(waitFor([&] { return app->top<EditListScreen>() && app->top<EditListScreen>() != list; }, "a fresh list of sets to edit on top"));
  EXPECT_EQ(savedFile(), storeFileFor({{"b", {}}}));
}

TEST_F(EditScreenTest, YesOverAStoreThatCannotBeReadWritesNothing) {
  writeStoreFile(storeFileFor({{"a", {}}}));
  EditListScreen* list = openEditList();
  // The store file is spoilt after the list read it and before the editor does.
  restartAppServices();
  // The outer JSON is well formed, but its one entry is the string "{", which is not complete JSON
  // itself.
  writeStoreFile("{\"pkrmapp.photoListKey\":[\"{\"]}");
  click(list->list()->cardAt(0));
  app->settle();
  auto* s = app->top<EditScreen>();
  // Here はい comes after the load has ended, unlike in the slow load above.
  ASSERT_TRUE(waitFor([&] { return !s->editState().isLoading(); }, "the editor to finish loading its set"));
  click(s->secondButton());
  click(topDialog()->button(1));
  // The question has closed by now, so this waits for the message that replaces it.
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  EXPECT_EQ(topDialog()->title()->text(), QStringLiteral("保存されたセットを読み込めないため、保存しませんでした。"));
  click(topDialog()->button(0));
  EXPECT_EQ(app->top<EditScreen>(), s);
  EXPECT_EQ(savedFile(), QByteArray("{\"pkrmapp.photoListKey\":[\"{\"]}"));
}

TEST_F(EditScreenTest, Screenshots) {
  for (QSize size : {QSize(1280, 720), QSize(800, 600)}) {
    // The previous window goes before the store is rewritten and the services restart, so each
    // size begins with a load of its own.
    app.reset();
    writeStoreFile(storeFileFor({{"夏の旅行", {photo("w.jpg", {400, 300}), photo("t.jpg", {300, 400}), "/nowhere/gone.jpg",
                                              photo("s.jpg", {200, 200}), photo("x.jpg", {640, 200}), photo("p.jpg", {300, 200})}}}));
    restartAppServices();
    EditScreen* s = openEditor(0, size);
    // The set has six paths and the third has no file, so its placeholder must report itself
    // decoded too before the wait can end. The null check covers tiles not made yet.
    ASSERT_TRUE(waitFor([&] {
      for (int k = 0; k < 6; ++k)
        if (!s->grid()->tileAt(k) || !s->grid()->tileAt(k)->isDecoded()) return false;
      return true;
    }, "the first six tiles to show their photos"));
    saveScreenshot(app->nav.get(), QStringLiteral("edit_%1x%2").arg(size.width()).arg(size.height()));
  }
}

}  // namespace
