// The play screens' keys, which act wherever the focus is on the screen: what a host presses on a
// wireless keyboard or a presenter remote.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/console_capture.h"
#include "support/fake_audio.h"
#include "support/photo_sets.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "ui/kit/blank_curtain.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/play/roulette_state.h"
#include "ui/screens/play/slide_show_state.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/screens/slide_screen.h"

namespace {

using namespace std::chrono_literals;

class PlayKeys : public ::testing::Test {
 protected:
  template <class S>
  S* open(S* screen) {
    app.nav->showFirst(screen);
    app.nav->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(app.nav.get()));
    return screen;
  }
  static QWidget* focused() { return QApplication::focusWidget(); }
  static void key(int k, Qt::KeyboardModifiers mods = {}) {
    QWidget* target = focused();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(k), mods);
  }
  int shutters() const { return int(audio.events(FakeAudio::Kind::Play).size()); }

  VirtualClock clock;
  FakeAudio audio;
  AppHarness app;
};

// Whichever control Tab has put the focus on, Space and PageDown start and stop the spin and
// never leave the screen; Tab visits no inert button on the way.
TEST_F(PlayKeys, SpaceAndPageDownStartAndStopTheRouletteWhereverTheFocusIs) {
  auto* roulette = open(new RouletteScreen(testContext(), setOfPhotos(4)));
  const QList<QWidget*> cycle{roulette->passButton(), roulette->tooBadButton(), roulette->header()->backButton(),
                              roulette->startStopButton()};
  for (const int startStopKey : {int(Qt::Key_Space), int(Qt::Key_PageDown)}) {
    for (QWidget* control : cycle) {
      key(Qt::Key_Tab);
      ASSERT_EQ(focused(), control);
      const int settledOn = roulette->state().currentIndex;
      key(startStopKey);
      EXPECT_FALSE(roulette->state().isStopped) << control->metaObject()->className();
      clock.advance(400ms);
      key(startStopKey);
      EXPECT_TRUE(roulette->state().isStopped);
      clock.advance(5s);
      EXPECT_TRUE(roulette->state().canStart);
      EXPECT_EQ(roulette->state().currentIndex, (settledOn + 1 + 6) % 4);
      EXPECT_EQ(app.nav->depth(), 1);
      EXPECT_EQ(focused(), control);
    }
  }
  // A held Space presses once: the repeats after its first press stop nothing.
  key(Qt::Key_Space);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), /*autorep=*/true);
  QApplication::sendEvent(focused(), &repeat);
  EXPECT_FALSE(roulette->state().isStopped);
}

TEST_F(PlayKeys, ArrowsJudgeAndEnterPressesTheFocusedControl) {
  auto* roulette = open(new SampleRouletteScreen(testContext()));
  EXPECT_EQ(focused(), roulette->startStopButton());
  key(Qt::Key_Up);
  key(Qt::Key_Down);
  EXPECT_EQ(audio.soundsPlayed(), QStringList({QStringLiteral("sounds/migoto.mp3"), QStringLiteral("sounds/zanen.mp3")}));
  EXPECT_EQ(focused(), roulette->startStopButton());  // the arrows judge and move nothing
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), roulette->passButton());
  key(Qt::Key_Return);
  EXPECT_EQ(audio.soundsPlayed().last(), QStringLiteral("sounds/migoto.mp3"));
  key(Qt::Key_Tab);
  key(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(audio.soundsPlayed().last(), QStringLiteral("sounds/zanen.mp3"));
  EXPECT_TRUE(roulette->state().isStopped);
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), roulette->header()->backButton());
  key(Qt::Key_Return);
  app.settle();
  EXPECT_NE(app.top<SampleSlideScreen>(), nullptr);
}

// The host's steps show their photo at once with the shutter and no console line; the timed
// show goes on from there, each photo for its whole five seconds.
TEST_F(PlayKeys, SlideShowStepsAndTheTimedShowGoesOnFromThere) {
  auto* slide = open(new SlideScreen(testContext(), setOfPhotos(4)));
  SlideShowState& s = slide->state();
  ConsoleCapture console;
  // The show's own lines; its photos are no files, and the photo area says so on the console too.
  const auto showLines = [&] { return console.lines().filter(QStringLiteral("5秒後に実行される")); };
  key(Qt::Key_PageDown);  // before the show, the remote's "next" starts it
  ASSERT_FALSE(s.isStopped);
  EXPECT_EQ(s.currentIndex, 0);
  clock.advance(2s);
  struct Step {
    int key;
    int index;
    int shutters;
  };
  const Step steps[] = {{Qt::Key_Right, 1, 2}, {Qt::Key_PageDown, 2, 3}, {Qt::Key_Left, 1, 4},
                        {Qt::Key_Home, 0, 5},  {Qt::Key_PageUp, 0, 5},   {Qt::Key_Left, 0, 5}};
  for (const Step& step : steps) {
    key(step.key);
    EXPECT_EQ(s.currentIndex, step.index) << step.key;
    EXPECT_EQ(shutters(), step.shutters) << step.key;
  }
  EXPECT_TRUE(showLines().isEmpty());
  clock.advance(SlideShowState::showTime - 1ms);
  EXPECT_EQ(s.currentIndex, 0);
  clock.advance(1ms);
  EXPECT_EQ(s.currentIndex, 1);
  EXPECT_EQ(showLines(), QStringList{QStringLiteral("5秒後に実行される:1")});

  // To the last photo; a step back during its final five seconds lets the show advance again.
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  EXPECT_EQ(s.currentIndex, 3);
  key(Qt::Key_Right);
  EXPECT_EQ(s.currentIndex, 3);
  clock.advance(3s);
  key(Qt::Key_Left);
  clock.advance(SlideShowState::showTime);
  EXPECT_EQ(s.currentIndex, 3);
  EXPECT_FALSE(s.isStopped);
  clock.advance(SlideShowState::showTime);
  EXPECT_TRUE(s.isStopped);
  EXPECT_EQ(s.currentIndex, 0);
  // Once the show is over the steps have nothing to step through.
  key(Qt::Key_Left);
  key(Qt::Key_Home);
  EXPECT_EQ(s.currentIndex, 0);
  EXPECT_TRUE(s.isStopped);
}

// A remote's "next" is Space or Enter as often as PageDown: once the show runs, neither leaves it,
// however it was started. Space steps wherever the focus is; Enter presses only a button the host
// went to on purpose with Tab.
TEST_F(PlayKeys, ARemotesSpaceOrEnterNeverLeavesTheSlideShow) {
  for (const bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "started by its button" : "started by PageDown");
    auto* slide = open(new SlideScreen(testContext(), setOfPhotos(4)));
    SlideShowState& s = slide->state();
    if (byButton) {
      QTest::mouseClick(slide->startButton(), Qt::LeftButton);
    } else {
      key(Qt::Key_PageDown);
    }
    ASSERT_FALSE(s.isStopped);
    for (QWidget* leaves : {static_cast<QWidget*>(slide->allImagesButton()), static_cast<QWidget*>(slide->rouletteButton()),
                            static_cast<QWidget*>(slide->header()->backButton())})
      EXPECT_NE(focused(), leaves);
    key(Qt::Key_Space);
    EXPECT_EQ(s.currentIndex, 1);
    key(Qt::Key_Return);
    key(Qt::Key_Enter);
    app.settle();
    EXPECT_EQ(app.top<SlideScreen>(), slide);
    EXPECT_FALSE(s.isStopped);
    // Tabbed to on purpose: Space still steps, Enter opens the grid.
    for (int i = 0; i < 8 && focused() != slide->allImagesButton(); ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), slide->allImagesButton());
    key(Qt::Key_Space);
    EXPECT_EQ(s.currentIndex, 2);
    EXPECT_EQ(app.top<SlideScreen>(), slide);
    key(Qt::Key_Return);
    app.settle();
    EXPECT_NE(app.top<SlideScreen>(), slide);
  }
}

// B or "." blanks the screen; the next key or click only takes the black away.
TEST_F(PlayKeys, BlankKeysCoverTheScreenUntilTheNextKey) {
  struct Case {
    const char* name;
    std::function<Screen*()> make;
    int blankKey;
  };
  const Case cases[] = {
      {"slide show", [] { return new SampleSlideScreen(testContext()); }, Qt::Key_B},
      {"roulette", [] { return new SampleRouletteScreen(testContext()); }, Qt::Key_Period},
  };
  for (const Case& c : cases) {
    Screen* screen = open(c.make());
    auto* curtain = screen->findChild<BlankCurtain*>();
    ASSERT_NE(curtain, nullptr) << c.name;
    QWidget* focusBefore = focused();
    key(c.blankKey);
    ASSERT_TRUE(curtain->isVisible()) << c.name;
    EXPECT_EQ(curtain->geometry(), screen->rect()) << c.name;
    saveScreenshot(app.nav.get(), QStringLiteral("keys_blank_") + QString::fromUtf8(c.name).replace(u' ', u'_'));
    key(Qt::Key_Space);  // only lifts the black: nothing starts
    EXPECT_FALSE(curtain->isVisible()) << c.name;
    EXPECT_EQ(focused(), focusBefore) << c.name;
    key(Qt::Key_B);
    QTest::mouseClick(curtain, Qt::LeftButton);
    EXPECT_FALSE(curtain->isVisible()) << c.name;
    EXPECT_TRUE(audio.soundsPlayed().isEmpty()) << c.name;
  }
}

}  // namespace
