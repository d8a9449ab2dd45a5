// Where the keyboard is on each screen: the control that has the focus as the screen opens, the
// controls that Tab visits (in reading order, none that does nothing), and the editors' keys.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include "support/editor_fixture.h"
#include "support/fake_audio.h"
#include "support/photo_sets.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/kit/focus_look.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_list.h"

namespace {

class ScreenFocus : public EditorFixture {
 protected:
  void activate() {
    app->nav->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->nav.get()));
  }
  // The controls that Tab reaches, one round from the one after the focus back to it.
  static QList<QWidget*> tabRound() {
    QList<QWidget*> round;
    QWidget* start = focused();
    for (int i = 0; i < 20; ++i) {
      key(Qt::Key_Tab);
      round.append(focused());
      if (focused() == start) break;
    }
    return round;
  }
  // The editor's tiles in view, as the list shows them.
  static QList<QWidget*> tiles(SetEditorScreen* s) {
    QList<QWidget*> made;
    for (int k = 0; k < s->grid()->paths().size(); ++k)
      if (EditTile* tile = s->grid()->tileAt(k)) made.append(tile);
    return made;
  }
  // Waits until a screen that reads the stored sets (a set list, an editor) has read them.
  static testing::AssertionResult readTheStore(Screen* screen) {
    if (auto* list = screen->findChild<SetList*>()) return waitFor([&] { return !list->isReading(); }, "the set list to finish reading");
    if (auto* editor = qobject_cast<SetEditorScreen*>(screen))
      return waitFor([&] { return !editor->state().isLoading(); }, "the editor to finish loading its set");
    return testing::AssertionSuccess();
  }
  VirtualClock clock;
  FakeAudio audio;
};

TEST_F(ScreenFocus, EachScreenOpensOnItsFirstUsefulControlAndTabVisitsOnlyItsControls) {
  const QStringList photos{photo(QStringLiteral("一枚目 写真.jpg")), photo(QStringLiteral("二枚目 写真.jpg"))};
  struct Case {
    const char* name;
    QByteArray store;
    std::function<Screen*()> make;
    // The screen as it has opened and read the store: its first control, then the Tab round.
    std::function<QList<QWidget*>(Screen*)> expected;
  };
  const QByteArray twoSets = storeFileFor({{QStringLiteral("忘年会"), photos}, {QStringLiteral("新年会"), {}}});
  const QByteArray noSet = storeFileFor({});
  const auto header = [](Screen* s) { return s->findChild<HeaderRow*>()->backButton(); };
  const Case cases[] = {
      {"home", noSet, [] { return new HomeScreen(testContext()); },
       [](Screen* s) {
         auto* h = static_cast<HomeScreen*>(s);
         return QList<QWidget*>{h->playButton(), h->editButton(), h->sampleButton(), h->playButton()};
       }},
      {"chooser", twoSets, [] { return new PhotoListScreen(testContext()); },
       [&](Screen* s) {
         auto* c = static_cast<PhotoListScreen*>(s);
         Card* first = c->list()->cardAt(0);
         return QList<QWidget*>{first, c->list()->cardAt(1), header(s), first};
       }},
      {"empty chooser", noSet, [] { return new PhotoListScreen(testContext()); },
       [&](Screen* s) { return QList<QWidget*>{header(s), header(s)}; }},
      {"set list", twoSets, [] { return new EditListScreen(testContext()); },
       [&](Screen* s) {
         auto* l = static_cast<EditListScreen*>(s);
         Card* first = l->list()->cardAt(0);
         return QList<QWidget*>{first, l->list()->cardAt(1), l->newButton(), l->readInButton(), header(s), first};
       }},
      {"empty set list", noSet, [] { return new EditListScreen(testContext()); },
       [&](Screen* s) {
         auto* l = static_cast<EditListScreen*>(s);
         return QList<QWidget*>{l->newButton(), l->readInButton(), header(s), l->newButton()};
       }},
      {"editor", twoSets, [] { return new RegisterScreen(testContext()); },
       [&](Screen* s) {
         auto* e = static_cast<SetEditorScreen*>(s);
         QWidget* field = e->nameField()->lineEdit();
         return QList<QWidget*>{field, e->addButton(), e->secondButton(), e->registerButton(), header(s), field};
       }},
      {"slide show", noSet, [&] { return new SlideScreen(testContext(), setOfPhotos(2)); },
       [&](Screen* s) {
         auto* p = static_cast<SlideShowScreen*>(s);
         return QList<QWidget*>{p->startButton(), p->allImagesButton(), p->rouletteButton(), header(s), p->startButton()};
       }},
      {"roulette", noSet, [&] { return new RouletteScreen(testContext(), setOfPhotos(2)); },
       [&](Screen* s) {
         auto* r = static_cast<RouletteView*>(s);
         return QList<QWidget*>{r->startStopButton(), r->passButton(), r->tooBadButton(), header(s), r->startStopButton()};
       }},
      {"grid", noSet, [] { return new SampleAllImagesScreen(testContext()); },
       [&](Screen* s) { return QList<QWidget*>{header(s), header(s)}; }},
  };
  app = std::make_unique<AppHarness>();
  activate();
  for (const Case& c : cases) {
    writeStoreFile(c.store);
    restartAppServices();
    app->nav->showFirst(c.make());
    auto* screen = app->top<Screen>();
    ASSERT_TRUE(readTheStore(screen)) << c.name;
    key(Qt::Key_Shift);  // the keyboard was used last, so the screen shows where its focus is
    const QList<QWidget*> expected = c.expected(screen);
    EXPECT_EQ(focused(), expected.first()) << c.name;
    EXPECT_TRUE(focus_look::shown(focused())) << c.name;
    saveScreenshot(app->nav.get(), QStringLiteral("keys_open_") + QString::fromUtf8(c.name).replace(u' ', u'_'));
    EXPECT_EQ(tabRound(), expected.mid(1)) << c.name;
  }
}

TEST_F(ScreenFocus, TabReachesEveryCardInOrderAndTheFocusStaysOnItsCardWhenTheListIsReadAgain) {
  QList<StoredSet> sets;
  for (int i = 0; i < 8; ++i) sets.append({QStringLiteral("第%1回 飲み会").arg(i + 1), {}});
  writeStoreFile(storeFileFor(sets));
  EditListScreen* list = openEditList();
  activate();
  SetList* cards = list->list();
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(focused(), cards->cardAt(i)) << i;
    // Scrolled into view whole, so the host sees what Enter would open.
    const QRect inView = cards->cardAt(i)->geometry();
    EXPECT_TRUE(cards->viewport()->rect().contains(inView)) << i;
    if (i < 7) key(Qt::Key_Down);  // the arrows step through the cards as Tab does
  }
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), list->newButton());
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(focused(), cards->cardAt(7));
  // The wheel scrolls the focused card out of view; it keeps the focus.
  cards->verticalScrollBar()->setValue(0);
  EXPECT_EQ(focused(), cards->cardAt(7));
  app->resize(QSize(1000, 700));
  ASSERT_TRUE(waitFor([&] { return !cards->isReading(); }, "the set list to finish reading"));
  EXPECT_EQ(focused(), cards->cardAt(7));
}

TEST_F(ScreenFocus, DeleteOrBackSpaceOnAFocusedTileRemovesItsPhotoAndTheFocusMovesOn) {
  const QStringList photos{photo(QStringLiteral("1 枚目.jpg")), photo(QStringLiteral("2 枚目.jpg")),
                           photo(QStringLiteral("3 枚目.jpg"))};
  writeStoreFile(storeFileFor({{QStringLiteral("忘年会"), photos}}));
  EditScreen* s = openEditor(0);
  activate();
  ASSERT_EQ(focused(), s->nameField()->lineEdit());
  key(Qt::Key_Backspace);  // in the field it deletes a character, not a photo
  EXPECT_EQ(s->editState().photoPathList(), photos);
  EXPECT_EQ(s->nameField()->lineEdit()->text(), QStringLiteral("忘年"));
  key(Qt::Key_Tab);
  ASSERT_EQ(focused(), s->grid()->tileAt(0));
  key(Qt::Key_Delete);
  EXPECT_EQ(s->editState().photoPathList(), photos.mid(1));
  EXPECT_EQ(focused(), s->grid()->tileAt(0));  // the photo that took its place
  EXPECT_TRUE(focus_look::shown(focused()));
  saveScreenshot(app->nav.get(), QStringLiteral("keys_editor_tile_removed"));
  key(Qt::Key_Tab);
  key(Qt::Key_Backspace);
  EXPECT_EQ(s->editState().photoPathList(), QStringList{photos[1]});
  EXPECT_EQ(focused(), s->grid()->tileAt(0));  // the last went: the one before it
  key(Qt::Key_Delete);
  EXPECT_TRUE(s->editState().photoPathList().isEmpty());
  EXPECT_EQ(focused(), s->nameField()->lineEdit());
  EXPECT_EQ(savedFile(), storeFileFor({{QStringLiteral("忘年会"), photos}}));  // nothing stored before "登録"
}

// The delete question opens on its safe button; the arrows and Tab go between its buttons.
TEST_F(ScreenFocus, TheDeleteQuestionOpensOnNoAndEnterPressesTheFocusedButton) {
  writeStoreFile(storeFileFor({{QStringLiteral("忘年会"), {}}}));
  EditScreen* s = openEditor(0);
  activate();
  s->secondButton()->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  DialogCard* d = topDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(focused(), d->button(0));
  EXPECT_EQ(d->button(0)->text(), QStringLiteral("いいえ"));
  saveScreenshot(app->nav.get(), QStringLiteral("keys_dialog_delete"));
  const std::pair<int, int> moves[] = {{Qt::Key_Right, 1}, {Qt::Key_Left, 0}, {Qt::Key_Tab, 1}, {Qt::Key_Tab, 0}};
  for (const auto& [k, button] : moves) {
    key(k);
    EXPECT_EQ(focused(), d->button(button)) << k;
  }
  key(Qt::Key_Return);
  EXPECT_EQ(topDialog(), nullptr);
  EXPECT_EQ(focused(), s->secondButton());
  EXPECT_EQ(savedFile(), storeFileFor({{QStringLiteral("忘年会"), {}}}));
  key(Qt::Key_Return);
  key(Qt::Key_Right);
  key(Qt::Key_Return);  // "はい"
  EXPECT_TRUE(waitFor([&] { return app->top<EditListScreen>() != nullptr; }, "the list of sets to edit on top"));
  EXPECT_EQ(savedFile(), storeFileFor({}));
}

// A host's double press (two clicks 100 ms apart) on a button that moves to another screen makes
// one move, and the keyboard works on the screen it arrives at: the second press must neither
// open a second screen nor leave the focus on the screen that is sliding away.
TEST_F(ScreenFocus, ADoublePressOnAButtonThatMovesMakesOneMoveAndTheKeysWorkWhereItLands) {
  const QStringList photos{photo(QStringLiteral("一枚目 写真.jpg")), photo(QStringLiteral("二枚目 写真.jpg"))};
  const QByteArray twoSets = storeFileFor({{QStringLiteral("忘年会"), photos}, {QStringLiteral("新年会"), photos}});
  const auto back = [](Screen* s) -> QWidget* { return s->findChild<HeaderRow*>()->backButton(); };
  struct Case {
    const char* name;
    std::function<Screen*()> make;
    std::function<QWidget*(Screen*)> button;
  };
  const Case cases[] = {
      {"home: set list", [] { return new HomeScreen(testContext()); }, [](Screen* s) -> QWidget* { return static_cast<HomeScreen*>(s)->playButton(); }},
      {"home: edit", [] { return new HomeScreen(testContext()); }, [](Screen* s) -> QWidget* { return static_cast<HomeScreen*>(s)->editButton(); }},
      {"home: sample", [] { return new HomeScreen(testContext()); }, [](Screen* s) -> QWidget* { return static_cast<HomeScreen*>(s)->sampleButton(); }},
      {"chooser: a set", [] { return new PhotoListScreen(testContext()); },
       [](Screen* s) -> QWidget* { return static_cast<PhotoListScreen*>(s)->list()->cardAt(0); }},
      {"chooser: back", [] { return new PhotoListScreen(testContext()); }, back},
      {"set list: a set", [] { return new EditListScreen(testContext()); },
       [](Screen* s) -> QWidget* { return static_cast<EditListScreen*>(s)->list()->cardAt(0); }},
      {"set list: new", [] { return new EditListScreen(testContext()); },
       [](Screen* s) -> QWidget* { return static_cast<EditListScreen*>(s)->newButton(); }},
      {"set list: back", [] { return new EditListScreen(testContext()); }, back},
      {"editor: register", [] { return new RegisterScreen(testContext()); },
       [](Screen* s) -> QWidget* {
         auto* e = static_cast<SetEditorScreen*>(s);
         e->nameField()->lineEdit()->setText(QStringLiteral("二次会"));
         return e->registerButton();
       }},
      {"editor: back", [] { return new RegisterScreen(testContext()); }, back},
      {"slide show: all photos", [&] { return new SlideScreen(testContext(), setOfPhotos(2)); },
       [](Screen* s) -> QWidget* { return static_cast<SlideShowScreen*>(s)->allImagesButton(); }},
      {"slide show: roulette", [&] { return new SlideScreen(testContext(), setOfPhotos(2)); },
       [](Screen* s) -> QWidget* { return static_cast<SlideShowScreen*>(s)->rouletteButton(); }},
      {"slide show: back", [&] { return new SlideScreen(testContext(), setOfPhotos(2)); }, back},
      {"roulette: back", [&] { return new RouletteScreen(testContext(), setOfPhotos(2)); }, back},
      {"grid: back", [] { return new SampleAllImagesScreen(testContext()); }, back},
  };
  for (const Case& c : cases) {
    writeStoreFile(twoSets);
    app.reset();
    restartAppServices();
    // A window of its own for each case: its routes make screens with the services of this case.
    app = std::make_unique<AppHarness>();
    activate();
    app->nav->showFirst(c.make());
    auto* screen = app->top<Screen>();
    ASSERT_TRUE(readTheStore(screen)) << c.name;
    const int depth = app->nav->depth();
    QWidget* button = c.button(screen);
    ASSERT_NE(button, nullptr) << c.name;
    QTest::mouseClick(button, Qt::LeftButton);
    // The move may wait for a check first (the chooser's look for missing photos).
    (void)waitFor([&] { return app->nav->depth() > depth; }, "the move to a new screen", 100);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(Navigator::transitionMs + 100);
    app->settle();
    EXPECT_EQ(app->nav->depth(), depth + 1) << c.name;
    QWidget* top = app->nav->top();
    const auto onTop = [&] { return focused() && (focused() == top || top->isAncestorOf(focused())); };
    EXPECT_TRUE(onTop()) << c.name << ": the focus is on " << (focused() ? focused()->metaObject()->className() : "nothing");
    if (!focused()) continue;
    key(Qt::Key_Tab);
    EXPECT_TRUE(onTop()) << c.name << ": Tab took the focus to " << (focused() ? focused()->metaObject()->className() : "nothing");
  }
}

}  // namespace
