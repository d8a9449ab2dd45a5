// CTest labels: text_and_files

// The evening played as a host with a wireless keyboard or a presenter remote plays it: key
// events only, sent to whatever has the focus. Each screen is saved as keys_*.png under the
// screenshots folder as it opens, with its focus look on show.
#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include "support/editor_fixture.h"
#include "support/fake_audio.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/kit/focus_look.h"
#include "ui/kit/photo_view.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/play/roulette_state.h"
#include "ui/screens/play/slide_show_state.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_list.h"

namespace {

using namespace std::chrono_literals;

class KeyboardEvening : public EditorFixture {
 protected:
  void open(QWidget* first) {
    app = std::make_unique<AppHarness>();
    app->nav->showFirst(static_cast<Screen*>(first));
    app->nav->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->nav.get()));
  }
  template <class S>
  S* top() {
    app->settle();
    return app->top<S>();
  }
  template <class S>
  S* waitForTop() {
    EXPECT_TRUE(waitFor([&] { return app->top<S>() != nullptr; }, "the screen to come on top"));
    return top<S>();
  }
  PhotoListScreen* chooserRead() {
    auto* chooser = top<PhotoListScreen>();
    EXPECT_NE(chooser, nullptr);
    if (chooser) {
      EXPECT_TRUE(waitFor([&] { return !chooser->list()->isReading(); }, "the chooser's set list to finish reading"));
    }
    return chooser;
  }
  // The screen as it has just opened: `expected` has the focus and shows it.
  void expectOpenedOn(QWidget* expected, const char* shot) {
    ASSERT_NE(expected, nullptr) << shot;
    EXPECT_EQ(focused(), expected) << shot;
    EXPECT_TRUE(focus_look::shown(expected)) << shot;
    QCoreApplication::processEvents();
    saveScreenshot(app->nav.get(), QStringLiteral("keys_") + QLatin1String(shot));
  }
  QStringList photosInAFolder(int n) {
    QStringList paths;
    for (int i = 0; i < n; ++i) paths << photo(QStringLiteral("%1_写真.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
    return paths;
  }

  VirtualClock clock;
  FakeAudio audio;
};

TEST_F(KeyboardEvening, HomeToRouletteToGridAndHomeAgainWithKeysOnly) {
  const QStringList photos = photosInAFolder(3);
  writeStoreFile(storeFileFor({{QStringLiteral("忘年会"), photos}}));
  open(new HomeScreen(testContext()));
  key(Qt::Key_Shift);  // a key, as a host's first touch of the keyboard, moves nothing
  expectOpenedOn(app->top<HomeScreen>()->playButton(), "home");

  // "セット一覧へ" by Enter; the chooser's first card takes the focus once the sets are read.
  key(Qt::Key_Return);
  PhotoListScreen* chooser = chooserRead();
  ASSERT_NE(chooser, nullptr);
  expectOpenedOn(chooser->list()->cardAt(0), "chooser");

  // The set by Enter, after its check: the slide show opens on "スライドスタート".
  key(Qt::Key_Enter, Qt::KeypadModifier);
  auto* slide = waitForTop<SlideScreen>();
  ASSERT_NE(slide, nullptr);
  expectOpenedOn(slide->startButton(), "slide_show");
  key(Qt::Key_Space);
  EXPECT_FALSE(slide->state().isStopped);
  EXPECT_EQ(slide->state().currentIndex, 0);
  key(Qt::Key_Right);
  EXPECT_EQ(slide->state().currentIndex, 1);
  EXPECT_EQ(slide->photoView()->photoPath(), photos[1]);
  key(Qt::Key_Left);
  EXPECT_EQ(slide->state().currentIndex, 0);

  // The running show keeps the focus on the screen itself, on no button that leaves it; Tab goes
  // from the top: the back arrow, "全写真を表示", then "ルーレット画面".
  EXPECT_EQ(focused(), slide);
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), slide->header()->backButton());
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), slide->allImagesButton());
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), slide->rouletteButton());
  key(Qt::Key_Return);
  auto* roulette = top<RouletteScreen>();
  ASSERT_NE(roulette, nullptr);
  expectOpenedOn(roulette->startStopButton(), "roulette");
  key(Qt::Key_Space);
  EXPECT_FALSE(roulette->state().isStopped);
  clock.advance(1000ms);
  const int onShow = roulette->state().currentIndex;
  key(Qt::Key_Space);
  clock.advance(10s);
  EXPECT_TRUE(roulette->state().canStart);
  EXPECT_EQ(roulette->state().currentIndex, (onShow + 6) % 3);
  // The focus went on while the button could not be pressed, and came back once it could.
  EXPECT_EQ(focused(), roulette->startStopButton());
  key(Qt::Key_Up);
  EXPECT_EQ(audio.soundsPlayed().last(), QStringLiteral("sounds/migoto.mp3"));
  saveScreenshot(app->nav.get(), QStringLiteral("keys_roulette_judged"));

  // Back: Shift+Tab reaches the back arrow, Enter opens a fresh slide show.
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), roulette->header()->backButton());
  key(Qt::Key_Return);
  auto* slide2 = top<SlideScreen>();
  ASSERT_NE(slide2, slide);
  expectOpenedOn(slide2->startButton(), "slide_show_again");
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), slide2->allImagesButton());
  key(Qt::Key_Return);
  auto* grid = top<AllImagesScreen>();
  ASSERT_NE(grid, nullptr);
  expectOpenedOn(grid->header()->backButton(), "grid");

  // Back from the grid, the slide show and the chooser to a fresh home screen.
  key(Qt::Key_Return);
  auto* slide3 = top<SlideScreen>();
  ASSERT_NE(slide3, slide2);
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), slide3->header()->backButton());
  key(Qt::Key_Return);
  PhotoListScreen* chooser2 = chooserRead();
  ASSERT_NE(chooser2, chooser);
  ASSERT_EQ(focused(), chooser2->list()->cardAt(0));
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), chooser2->header()->backButton());
  key(Qt::Key_Return);
  auto* home = top<HomeScreen>();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(focused(), home->playButton());
  EXPECT_EQ(app->nav->depth(), 9);
}

// A set with a photo gone, chosen by Enter: the dialog opens on "戻る", which Enter presses.
TEST_F(KeyboardEvening, TheMissingPhotoDialogIsClosedByEnter) {
  QStringList photos = photosInAFolder(2);
  photos << this->photos.filePath(QStringLiteral("消えた 写真.jpg"));
  writeStoreFile(storeFileFor({{QStringLiteral("忘年会"), photos}}));
  open(new PhotoListScreen(testContext()));
  PhotoListScreen* chooser = chooserRead();
  ASSERT_EQ(focused(), chooser->list()->cardAt(0));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  DialogCard* dialog = topDialog();
  expectOpenedOn(dialog->button(0), "dialog_missing_photo");
  key(Qt::Key_Return);
  EXPECT_EQ(app->nav->depth(), 1);
  EXPECT_EQ(focused(), chooser->list()->cardAt(0));  // back where the keyboard was
}

}  // namespace
