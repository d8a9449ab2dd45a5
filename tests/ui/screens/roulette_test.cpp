/*
 * Checks the roulette on virtual time, first its state alone and then the screens built on it. A
 * spin runs in 300 ms ticks that step to the next photo; after Stop the running tick is finished,
 * five ever longer ones follow, and a closing sound marks the end. Clock and audio fakes are set
 * up before the state or screen that uses them, and tests advance the clock to exact moments
 * instead of waiting. The audio fake's event log shows which player sounded, in what order and
 * when it was disposed of.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/console_capture.h"
#include "support/fake_audio.h"
#include "support/photo_sets.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/play/roulette_state.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/slide_screen.h"

namespace {

using namespace std::chrono_literals;
constexpr Millis kTick = 300ms;
// The five slowing ticks last 300, 600, 900, 1200 and 1500 ms. They start when the tick running at
// Stop ends, not at the press itself.
constexpr Millis kSlowing = 4500ms;  // 2 x 150 ms x (1 + 2 + 3 + 4 + 5)

struct StopCase {
  int photos;
  Millis stopAt;  // from Start
};

// CTest lists each case with its printed value.
void PrintTo(const StopCase& c, std::ostream* out) { *out << "photos: " << c.photos << ", Stop at " << c.stopAt.count() << " ms"; }

class RouletteSettles : public ::testing::TestWithParam<StopCase> {};

// For 10 photos and Stop at 2990 ms, 2990 / 300 = 9 ticks are over and photo 9 is on show. The
// running tick ends at 3000, so the spin settles at 7500 ms on photo (9 + 6) % 10 = 5. The clock
// stops 1 ms short of that first, which pins the moment from both sides.
TEST_P(RouletteSettles, SixPhotosAfterTheOneOnShowAtStop) {
  const StopCase c = GetParam();
  VirtualClock clock;
  FakeAudio audio;
  RouletteScreenState state(testContext(), [&] { return c.photos; });
  state.start();
  clock.advance(c.stopAt);
  const int onShow = state.currentIndex;
  EXPECT_EQ(onShow, int((c.stopAt / kTick) % c.photos));
  state.stop();
  // Whole-number division drops the part of the tick already run, so adding 1 gives the end of the
  // running tick.
  const Millis tickEnd = (c.stopAt / kTick + 1) * kTick;
  clock.advance(tickEnd + kSlowing - c.stopAt - 1ms);
  EXPECT_FALSE(state.canStart) << "settled early";
  clock.advance(1ms);
  EXPECT_TRUE(state.canStart);
  EXPECT_EQ(state.currentIndex, (onShow + 6) % c.photos);
  EXPECT_EQ(audio.soundsPlayed().last(), QStringLiteral("sounds/kime.mp3"));
  EXPECT_EQ(audio.events(FakeAudio::Kind::Play).back().playerId, state.effectPlayer->playerId());
  // A tick's player must be gone before the next is created, or players would pile up during a
  // long spin.
  EXPECT_EQ(audio.maxTickPlayersAlive(), 1);
}

// The moments lie 10 ms after a tick's start or 10 ms before its end, such as 1210 and 1490 in the
// tick from 1200 to 1500. Both must settle alike. With 1, 2 or 3 photos the six steps end on the
// photo shown at Stop.
INSTANTIATE_TEST_SUITE_P(SizesAndMoments, RouletteSettles,
                         ::testing::Values(StopCase{1, 1210ms}, StopCase{1, 1490ms}, StopCase{2, 1210ms},
                                           StopCase{2, 1490ms}, StopCase{3, 910ms}, StopCase{3, 1190ms},
                                           StopCase{7, 2110ms}, StopCase{7, 2390ms}, StopCase{10, 10ms},
                                           StopCase{10, 2990ms}),
                         [](const auto& info) {
                           return "photos" + std::to_string(info.param.photos) + "_stopAt" +
                                  std::to_string(info.param.stopAt.count()) + "ms";
                         });

TEST(Roulette, TickPlayersComeOneAtATimeWithTheirIds) {
  VirtualClock clock;
  FakeAudio audio;
  RouletteScreenState state(testContext(), [] { return 4; });
  const QString effectId = state.effectPlayer->playerId();
  state.start();
  clock.advance(650ms);  // inside the third normal tick
  state.stop();
  state.stop();          // a second press changes nothing
  // 250 ms of the third tick and 4500 ms of slowing remain, so 10 s runs well past the end.
  clock.advance(10s);
  QStringList sequence;
  for (const auto& e : audio.events())
    if (e.playerId != effectId) sequence << e.playerId + u':' + QString::fromLatin1(toString(e.kind));
  QStringList expected;
  // Three normal ticks use player 2 and the five slowing ones player 3. In each tick the player is
  // created, played and disposed of before the next one appears.
  for (const char* id : {"2", "2", "2", "3", "3", "3", "3", "3"})
    expected << QStringLiteral("%1:create").arg(id) << QStringLiteral("%1:play").arg(id)
             << QStringLiteral("%1:dispose").arg(id);
  EXPECT_EQ(sequence, expected);
  for (const auto& e : audio.events(FakeAudio::Kind::Play))
    if (e.playerId != effectId) {
      EXPECT_EQ(e.soundPath, QStringLiteral("sounds/po.mp3"));
    }
  EXPECT_EQ(state.currentIndex, (2 + 6) % 4);

  state.start();  // the next spin goes on from the settled photo
  EXPECT_EQ(state.currentIndex, 0);
  clock.advance(kTick);
  EXPECT_EQ(state.currentIndex, 1);
}

TEST(Roulette, SampleStepsFromNineToZero) {
  VirtualClock clock;
  FakeAudio audio;
  SampleRouletteScreenState state(testContext());
  state.start();
  clock.advance(9 * kTick);
  EXPECT_EQ(state.currentIndex, 9);
  clock.advance(kTick);
  EXPECT_EQ(state.currentIndex, 0);
}

// Timing comes from the clock and not from the sound, so a tick that cannot be heard still takes
// its full length and steps the photo. The closing sound uses another file and another player and
// is still played.
TEST(Roulette, AnAudioFailureIsLoggedAndTheSpinKeepsItsRhythm) {
  VirtualClock clock;
  FakeAudio audio;
  ConsoleCapture console;
  audio.failSound(QStringLiteral("sounds/po.mp3"));
  audio.failPlayer(QStringLiteral("3"));
  RouletteScreenState state(testContext(), [] { return 5; });
  state.start();
  clock.advance(2 * kTick);
  EXPECT_EQ(state.currentIndex, 2);
  state.stop();
  clock.advance(kTick + kSlowing);
  EXPECT_TRUE(state.canStart);
  EXPECT_EQ(state.currentIndex, (2 + 6) % 5);
  ASSERT_FALSE(console.lines().isEmpty());
  EXPECT_TRUE(console.lines().first().startsWith(QStringLiteral("Sound failed: ")));
  EXPECT_EQ(audio.soundsPlayed().last(), QStringLiteral("sounds/kime.mp3"));
}

// Drives the screen as the host does and reads the Start/Stop button after each step.
TEST(RouletteScreen, ButtonThroughFreshSpinningSlowingSettled) {
  VirtualClock clock;
  FakeAudio audio;
  AppHarness app;
  app.nav->showFirst(new RouletteScreen(testContext(), setOfPhotos(3)));
  auto* roulette = app.top<RouletteScreen>();
  RaisedButton* button = roulette->startStopButton();
  const QString name = QStringLiteral("roulette_1280x720_");
  auto expectButton = [&](const char* label, bool enabled, const char* state) {
    EXPECT_EQ(button->text(), QString::fromUtf8(label)) << state;
    EXPECT_EQ(button->isEnabled(), enabled) << state;
    saveScreenshot(app.nav.get(), name + QString::fromLatin1(state));
  };

  expectButton("スタート", true, "fresh");
  EXPECT_TRUE(roulette->photoView()->photoPath().isEmpty());
  QTest::mouseClick(button, Qt::LeftButton);
  expectButton("ストップ", true, "spinning");
  EXPECT_EQ(roulette->photoView()->photoPath(), QStringLiteral("/photos/0.jpg"));
  clock.advance(kTick);
  EXPECT_EQ(roulette->photoView()->photoPath(), QStringLiteral("/photos/1.jpg"));
  // Now 400 ms into the spin, inside the second tick. Stop leaves the label as it is until that
  // tick ends at 600 ms; then the button reads Start but stays disabled through the slowing.
  clock.advance(100ms);
  QTest::keyClick(roulette, Qt::Key_Space);  // Space is the host's Stop too
  expectButton("ストップ", true, "stop_pressed");
  QTest::keyClick(roulette, Qt::Key_Space);  // and once more: no further effect
  clock.advance(200ms);
  expectButton("スタート", false, "slowing");
  QTest::keyClick(roulette, Qt::Key_Space);  // disabled: ignored
  clock.advance(kSlowing);
  expectButton("スタート", true, "settled");
  EXPECT_EQ(roulette->photoView()->photoPath(), QStringLiteral("/photos/%1.jpg").arg((1 + 6) % 3));
}

TEST(RouletteScreen, JudgeButtonsSoundInEveryState) {
  VirtualClock clock;
  FakeAudio audio;
  AppHarness app;
  app.nav->showFirst(new SampleRouletteScreen(testContext()));
  auto* roulette = app.top<SampleRouletteScreen>();
  const QString effectId = roulette->state().effectPlayer->playerId();
  // Reads the last two plays, which is reliable because the clock stands still between the clicks
  // and no tick can sound in between.
  auto judge = [&] {
    roulette->passButton()->click();
    roulette->tooBadButton()->click();
    const auto plays = audio.events(FakeAudio::Kind::Play);
    ASSERT_GE(plays.size(), 2u);
    EXPECT_EQ(plays[plays.size() - 2].soundPath, QStringLiteral("sounds/migoto.mp3"));
    EXPECT_EQ(plays.back().soundPath, QStringLiteral("sounds/zanen.mp3"));
    EXPECT_EQ(plays.back().playerId, effectId);
  };
  judge();  // fresh
  roulette->startStopButton()->click();
  clock.advance(100ms);
  judge();  // spinning
  roulette->startStopButton()->click();
  // At 500 ms the tick in which Stop was pressed has been over since 300 ms, so the slowing is
  // under way. It ends at 4800 ms, before the last judge().
  clock.advance(400ms);
  judge();  // slowing
  clock.advance(kSlowing);
  EXPECT_TRUE(roulette->state().canStart);
  judge();  // settled
}

TEST(RouletteScreen, BackArrowOpensAFreshSlideShowAndTheCoveredSpinEndsQuietly) {
  VirtualClock clock;
  FakeAudio audio;
  AppHarness app;
  auto model = setOfPhotos(4);
  app.nav->showFirst(new RouletteScreen(testContext(), model));
  auto* roulette = app.top<RouletteScreen>();
  roulette->startStopButton()->click();
  clock.advance(400ms);
  roulette->header()->backButton()->click();
  auto* slide = app.top<SlideScreen>();
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->photoModel, model);
  EXPECT_TRUE(slide->state().isStopped);
  // Counted at 400 ms, with the second tick's player already created and playing. What that tick
  // still owes is its dispose at 600 ms, together with the step from photo 1 to 2.
  const size_t eventsAtLeave = audio.events().size();
  clock.advance(10s);
  EXPECT_EQ(roulette->state().currentIndex, 2);  // the running tick ended, no further one began
  EXPECT_EQ(audio.events().size(), eventsAtLeave + 1);  // only the running tick's dispose
}

TEST(RouletteScreen, EmptySetCannotStart) {
  FakeAudio audio;
  AppHarness app;
  app.nav->showFirst(new RouletteScreen(testContext(), setOfPhotos(0)));
  auto* roulette = app.top<RouletteScreen>();
  EXPECT_FALSE(roulette->startStopButton()->isEnabled());
  // The key must respect the disabled button; otherwise Space could start a spin with no photo to
  // show.
  QTest::keyClick(roulette, Qt::Key_Space);
  EXPECT_TRUE(roulette->state().isStopped);
  EXPECT_TRUE(roulette->photoView()->photoPath().isEmpty());
}

TEST(RouletteScreen, ResizingRebuildsTheScreenOnShow) {
  FakeAudio audio;
  AppHarness app;
  app.nav->showFirst(new HomeScreen(testContext()));
  app.nav->pushNamed(QStringLiteral("sample_slide_screen"));
  app.nav->pushNamed(QStringLiteral("sample_roulette_screen"));
  app.settle();
  // The resize comes with two other screens beneath the roulette. The one on show must follow it:
  // buttons 180 x 60 and a photo area of 630 x 480.
  app.resize(QSize(900, 600));
  auto* roulette = app.top<SampleRouletteScreen>();
  EXPECT_EQ(roulette->startStopButton()->size(), QSizeF(900 / 5.0, 900 / 15.0).toSize());
  EXPECT_EQ(roulette->photoView()->size(), QSizeF(900 * 0.7, 600 * 0.8).toSize());
}

}  // namespace
