/*
 * Plays slide shows on a virtual clock with fake audio and compares three records: the current
 * photo index, the times of the shutter sound and the lines printed to the console. The
 * parameterised suite and the sample test drive a state object directly, while the screen tests
 * click real buttons inside an AppHarness. Each test creates its clock and audio before the state
 * or screen, then steps the clock to just before a boundary and over it, so that a change one
 * millisecond early or late fails.
 */
#include <QTest>

#include <functional>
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
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/play/slide_show_state.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/screens/slide_screen.h"

namespace {

using namespace std::chrono_literals;

// Gathers the time of each play event in recorded order. The sound path is checked on the way, so
// a caller that compares only times also fails when another sound was played; the check is
// non-fatal and the list stays complete.
std::vector<Millis> shutterTimes(const FakeAudio& audio) {
  std::vector<Millis> times;
  for (const auto& e : audio.events(FakeAudio::Kind::Play)) {
    EXPECT_EQ(e.soundPath, QStringLiteral("sounds/camera.mp3"));
    times.push_back(e.time);
  }
  return times;
}

// A set size with everything its show should leave behind. Three photos give shutters at 0, 5000
// and 10000 ms and an end at 15000 ms, but only two lines, because a line belongs to the step from
// one photo to the next and the last photo has no next.
struct ShowCase {
  int photos;
  QStringList lines;
  std::vector<Millis> shutters;
  Millis end;
};

// CTest lists each case with its printed value.
void PrintTo(const ShowCase& c, std::ostream* out) { *out << "photos: " << c.photos << ", ending at " << c.end.count() << " ms"; }

class SlideShowRuns : public ::testing::TestWithParam<ShowCase> {};

TEST_P(SlideShowRuns, ShowsEachPhotoFiveSecondsWithShutterAndLine) {
  const ShowCase& c = GetParam();
  VirtualClock clock;
  FakeAudio audio;
  ConsoleCapture console;
  SlideScreenState state(testContext(), [&] { return c.photos; });
  std::vector<int> shown;
  // Stores the index at each change signal, or -1 once the show has stopped, so three photos must
  // leave 0, 1, 2, -1. This also catches a signal sent twice, which the final state would not
  // show.
  QObject::connect(&state, &SlideShowState::changed, [&] { shown.push_back(state.isStopped ? -1 : state.currentIndex); });

  state.start();
  EXPECT_FALSE(state.isStopped);
  EXPECT_EQ(state.currentIndex, 0);
  // Stops one millisecond short and then takes that last step, which pins the end exactly: for
  // three photos the show still runs at 14999 ms and is over at 15000 ms.
  clock.advance(c.end - 1ms);
  EXPECT_FALSE(state.isStopped) << "ended early";
  clock.advance(1ms);
  EXPECT_TRUE(state.isStopped);
  EXPECT_EQ(state.currentIndex, 0);
  EXPECT_EQ(console.lines(), c.lines);
  EXPECT_EQ(shutterTimes(audio), c.shutters);
  // Begins with 0 whatever the count, so a set of no photos expects the same 0, -1 as a set of
  // one: the show opens, waits once and stops.
  std::vector<int> expected{0};
  for (int k = 1; k < c.photos; ++k) expected.push_back(k);
  expected.push_back(-1);
  EXPECT_EQ(shown, expected);
}

// Cases are named by photo count, so two cases with the same count would clash, as GoogleTest
// requires unique names.
INSTANTIATE_TEST_SUITE_P(
    Sets, SlideShowRuns,
    ::testing::Values(ShowCase{1, {}, {0ms}, 5000ms},
                      ShowCase{3, {"5秒後に実行される:1", "5秒後に実行される:2"}, {0ms, 5000ms, 10000ms}, 15000ms},
                      ShowCase{0, {}, {0ms}, 5000ms}),  // an empty set shows nothing and ends
    [](const auto& info) { return "photos" + std::to_string(info.param.photos); });

TEST(SampleSlideShow, RunsTenPhotosInFiftySeconds) {
  VirtualClock clock;
  FakeAudio audio;
  ConsoleCapture console;
  SampleSlideScreenState state(testContext());
  state.start();
  // Ten photos of 5000 ms end at 50000 ms, so this is the last millisecond of the photo with index
  // 9.
  clock.advance(49999ms);
  EXPECT_EQ(state.currentIndex, 9);
  clock.advance(1ms);
  EXPECT_TRUE(state.isStopped);
  EXPECT_EQ(shutterTimes(audio).size(), 10u);
  // Fatal because last() below needs a list that is not empty. Ten photos make nine steps and so
  // nine lines.
  ASSERT_EQ(console.lines().size(), 9);
  EXPECT_EQ(console.lines().last(), QStringLiteral("5秒後に実行される:9"));

  state.start();  // a second show starts again at photo 0
  EXPECT_EQ(state.currentIndex, 0);
  clock.advance(5000ms);
  EXPECT_EQ(state.currentIndex, 1);
}

TEST(SlideShowScreen, LeavingForTheRouletteLetsTheShowEndByItself) {
  VirtualClock clock;
  FakeAudio audio;
  ConsoleCapture console;
  AppHarness app;
  app.nav->showFirst(new SampleSlideScreen(testContext()));
  auto* slide = app.top<SampleSlideScreen>();
  QTest::mouseClick(slide->startButton(), Qt::LeftButton);
  EXPECT_FALSE(slide->startButton()->isEnabled());
  // Leaves 3000 ms of the first photo's wait still to run when the roulette is opened.
  clock.advance(2000ms);

  QTest::mouseClick(slide->rouletteButton(), Qt::LeftButton);
  EXPECT_NE(app.top<SampleRouletteScreen>(), nullptr);  // opened at once
  // Leaving stops the show and clears its photo at once, but the wait in progress is not
  // cancelled; the checks below follow what it still does.
  EXPECT_TRUE(slide->state().isStopped);
  EXPECT_TRUE(slide->photoView()->photoPath().isEmpty());

  clock.advance(2999ms);
  EXPECT_EQ(shutterTimes(audio).size(), 1u);
  clock.advance(1ms);  // the wait that was running ends with one more advance and its sound
  EXPECT_EQ(shutterTimes(audio), (std::vector<Millis>{0ms, 5000ms}));
  EXPECT_EQ(console.lines(), QStringList{QStringLiteral("5秒後に実行される:1")});
  // The late step began another wait at 5000 ms. At 9999 ms the index is still 1; at 10000 ms it
  // returns to 0 and the start button works again, with no third sound.
  clock.advance(4999ms);
  EXPECT_EQ(slide->state().currentIndex, 1);
  clock.advance(1ms);
  EXPECT_EQ(slide->state().currentIndex, 0);
  EXPECT_TRUE(slide->startButton()->isEnabled());
  EXPECT_EQ(shutterTimes(audio).size(), 2u);
}

TEST(SlideShowScreen, ShowsThePhotoOnShowAndLeadsOn) {
  VirtualClock clock;
  FakeAudio audio;
  AppHarness app;
  auto model = setOfPhotos(2);
  app.nav->showFirst(new SlideScreen(testContext(), model));
  auto* slide = app.top<SlideScreen>();
  EXPECT_EQ(slide->photoModel, model);
  EXPECT_TRUE(slide->photoView()->photoPath().isEmpty());
  slide->startButton()->click();
  EXPECT_EQ(slide->photoView()->photoPath(), QStringLiteral("/photos/0.jpg"));
  clock.advance(5000ms);
  EXPECT_EQ(slide->photoView()->photoPath(), QStringLiteral("/photos/1.jpg"));
  slide->header()->backButton()->click();
  EXPECT_TRUE(slide->state().isStopped);
  EXPECT_NE(app.top<PhotoListScreen>(), nullptr);  // a fresh chooser
  // Back does not return to an earlier screen here: the chooser is put on top of the slide screen,
  // which makes two entries.
  EXPECT_EQ(app.nav->depth(), 2);
}

// The slide show and the roulette of a set without photos say so in their photo areas.
TEST(SlideShowScreen, ASetWithoutPhotosSaysSoInThePhotoArea) {
  VirtualClock clock;
  FakeAudio audio;
  const auto empty = [] { return std::make_shared<PhotoModel>(QStringLiteral("空の忘年会"), QStringList()); };
  // Pairs each screen's maker with the accessor for its photo area. The casts in area are valid
  // only for the screen built by make in the same row.
  const struct {
    const char* name;
    std::function<Screen*(PhotoModelPtr)> make;
    std::function<PhotoView*(Screen*)> area;
  } screens[] = {
      {"slide", [](PhotoModelPtr set) -> Screen* { return new SlideScreen(testContext(), set); },
       [](Screen* s) { return static_cast<SlideScreen*>(s)->photoView(); }},
      {"roulette", [](PhotoModelPtr set) -> Screen* { return new RouletteScreen(testContext(), set); },
       [](Screen* s) { return static_cast<RouletteScreen*>(s)->photoView(); }},
  };
  for (const auto& screen : screens) {
    for (QSize window : {QSize(1280, 720), QSize(640, 400)}) {
      AppHarness app(window);
      app.nav->showFirst(screen.make(empty()));
      PhotoView* area = screen.area(app.top<Screen>());
      EXPECT_EQ(area->note(), QStringLiteral("このセットには写真がありません")) << screen.name;
      // The words are drawn: the middle of the white area holds dark pixels.
      const QImage shown = area->grab().toImage();
      // Counts dark pixels along the single row at half height. More than ten are required, so a
      // few stray pixels do not pass for text.
      int dark = 0;
      for (int x = 0; x < shown.width(); ++x) dark += shown.pixelColor(x, shown.height() / 2).lightness() < 128;
      EXPECT_GT(dark, 10) << screen.name;
      saveScreenshot(app.nav.get(), QStringLiteral("%1_empty_set_%2x%3").arg(screen.name).arg(window.width()).arg(window.height()));
    }
    // A set with photos has no such words, whether its show runs or not.
    AppHarness app;
    app.nav->showFirst(screen.make(setOfPhotos(2)));
    EXPECT_TRUE(screen.area(app.top<Screen>())->note().isEmpty()) << screen.name;
  }
}

}  // namespace
