// The audience view: the photo full screen on a TV joined as a second screen, the controls on the
// host's window, both showing the same screen of the same state.
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/fake_audio.h"
#include "support/offscreen_screens.h"
#include "support/photo_files.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/kit/audience.h"
#include "ui/kit/blank_curtain.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/show_grid.h"

namespace {

using namespace std::chrono_literals;

const QRect kTv(1280, 0, 1920, 1080);

class AudienceView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!screens.available()) GTEST_SKIP() << "not on Qt's offscreen platform";
    QStringList paths;
    // Enough rows that both grids scroll; the first photos larger than either window shows them.
    for (int i = 0; i < 30; ++i) paths << photos.photo(QStringLiteral("%1.jpg").arg(i), i < 4 ? QSize(1600, 1200) : QSize(320, 240));
    model = std::make_shared<PhotoModel>(QStringLiteral("忘年会 ２０２６"), paths);
  }

  Audience* audience() const { return play->nav->audience(); }
  AudiencePhoto* tvPhoto() const { return qobject_cast<AudiencePhoto*>(audience()->window()->content()); }
  void pressInHost(Qt::Key key) { QTest::keyClick(play->nav->focusWidget() ? play->nav->focusWidget() : play->nav.get(), key); }

  OffscreenScreens screens;
  PhotoFolder photos;
  PhotoModelPtr model;
  VirtualClock clock;
  FakeAudio audio;
  std::unique_ptr<AppHarness> play = std::make_unique<AppHarness>(QSize(1280, 720));
};

TEST_F(AudienceView, F5OpensOnTheTvAtItsSizeAndEveryPlayScreenStaysInStep) {
  QScreen* tv = screens.add(QStringLiteral("TV"), kTv);
  ASSERT_NE(tv, nullptr);
  play->nav->showFirst(new SlideScreen(testContext(), model));
  auto* slide = play->top<SlideScreen>();
  EXPECT_TRUE(slide->audienceButton()->isVisibleTo(slide));
  EXPECT_EQ(slide->audienceButton()->text(), QStringLiteral("テレビに映す"));

  pressInHost(Qt::Key_F5);
  ASSERT_TRUE(audience()->isOpen());
  AudienceWindow* window = audience()->window();
  EXPECT_EQ(window->screen(), tv);
  EXPECT_EQ(window->geometry(), kTv);
  ASSERT_NE(tvPhoto(), nullptr);
  EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);
  EXPECT_EQ(slide->audienceButton()->text(), QStringLiteral("映すのをやめる"));
  EXPECT_TRUE(slide->onAirNote()->isVisibleTo(slide));
  EXPECT_EQ(slide->onAirNote()->label()->text(), QStringLiteral("テレビに映しています"));

  // The show: one state, two views, one shutter a photo.
  slide->startButton()->click();
  EXPECT_EQ(tvPhoto()->photoView()->photoPath(), model->photoPathList[0]);
  EXPECT_EQ(slide->onAirNote()->nextView()->photoPath(), model->photoPathList[1]);
  EXPECT_EQ(slide->onAirNote()->secondsLabel()->text(), QStringLiteral("次の写真まで あと 5 秒"));
  clock.advance(2s);
  EXPECT_EQ(slide->onAirNote()->secondsLabel()->text(), QStringLiteral("次の写真まで あと 3 秒"));
  clock.advance(3s);
  EXPECT_EQ(slide->photoView()->photoPath(), model->photoPathList[1]);
  EXPECT_EQ(tvPhoto()->photoView()->photoPath(), model->photoPathList[1]);
  EXPECT_EQ(audio.soundsPlayed().size(), 2);
  // Each window decodes the photo for its own size.
  ASSERT_TRUE(waitFor([&] {
    window->grab();
    return !tvPhoto()->photoView()->shownImage().isNull() && !slide->photoView()->shownImage().isNull();
  }, "the photo decoded for both the TV and the host's window"));
  EXPECT_GT(tvPhoto()->photoView()->shownImage().height(), slide->photoView()->shownImage().height());
  EXPECT_GE(tvPhoto()->photoView()->height(), kTv.height() * 0.9);
  saveScreenshot(window, QStringLiteral("audience_slide_tv_1920x1080"));
  saveScreenshot(play->nav.get(), QStringLiteral("audience_slide_host_1280x720"));

  // A key pressed in the TV's window acts in the host's.
  QTest::keyClick(window, Qt::Key_Right);
  EXPECT_EQ(slide->state().currentIndex, 2);
  EXPECT_EQ(tvPhoto()->photoView()->photoPath(), model->photoPathList[2]);
  // The remote's blank key blacks out the TV with the host's screen, and any key brings both back.
  QTest::keyClick(window, Qt::Key_B);
  EXPECT_TRUE(slide->curtain()->isVisible());
  EXPECT_FALSE(tvPhoto()->photoView()->isVisibleTo(window));
  QTest::keyClick(window, Qt::Key_Space);
  EXPECT_FALSE(slide->curtain()->isVisible());
  EXPECT_TRUE(tvPhoto()->photoView()->isVisibleTo(window));
  EXPECT_EQ(slide->state().currentIndex, 2);

  // The roulette ticks on both.
  slide->rouletteButton()->click();
  play->settle();
  auto* roulette = play->top<RouletteScreen>();
  ASSERT_NE(roulette, nullptr);
  ASSERT_NE(tvPhoto(), nullptr);
  EXPECT_TRUE(roulette->onAirNote()->isVisibleTo(roulette));
  roulette->startStopButton()->click();
  for (int tick = 0; tick < 5; ++tick) {
    EXPECT_EQ(tvPhoto()->photoView()->photoPath(), roulette->photoView()->photoPath()) << tick;
    clock.advance(300ms);
  }

  // The grid follows the host's scrolling, row for row.
  play->nav->push(new AllImagesScreen(testContext(), model));
  play->settle();
  auto* all = play->top<AllImagesScreen>();
  auto* tvGrid = qobject_cast<ShowGrid*>(audience()->window()->content());
  ASSERT_NE(tvGrid, nullptr);
  EXPECT_EQ(tvGrid->paths(), model->photoPathList);
  ASSERT_TRUE(waitFor([&] {
    window->grab();
    return !tvGrid->hasPendingTiles();
  }, "every tile in view of the TV's grid to get its photo"));
  saveScreenshot(window, QStringLiteral("audience_grid_top_tv_1920x1080"));
  pressInHost(Qt::Key_PageDown);
  QCoreApplication::processEvents();
  EXPECT_GT(all->grid()->topRow(), 0);
  EXPECT_NEAR(tvGrid->topRow(), all->grid()->topRow(), 0.05);
  ASSERT_TRUE(waitFor([&] {
    window->grab();
    return !tvGrid->hasPendingTiles();
  }, "every tile in view of the TV's grid to get its photo"));
  saveScreenshot(window, QStringLiteral("audience_grid_tv_1920x1080"));

  // Off the play screens the TV shows the app's title on black, until a play screen comes again.
  play->nav->push(new HomeScreen(testContext()));
  play->settle();
  EXPECT_EQ(audience()->window()->content(), nullptr);
  EXPECT_TRUE(audience()->window()->quietTitle()->isVisibleTo(window));
  saveScreenshot(window, QStringLiteral("audience_quiet_tv_1920x1080"));
  play->nav->push(new SlideScreen(testContext(), model));
  play->settle();
  EXPECT_NE(tvPhoto(), nullptr);

  // A small host window keeps the note inside the photo area.
  play->resize(QSize(640, 400));
  auto* small = play->top<SlideScreen>();
  small->startButton()->click();
  EXPECT_TRUE(small->photoView()->geometry().contains(small->onAirNote()->geometry()));
  ASSERT_TRUE(waitFor([&] {
    play->nav->grab();
    return !small->photoView()->shownImage().isNull() && !small->onAirNote()->nextView()->shownImage().isNull();
  }, "the small window's photo and its next photo to be decoded"));
  saveScreenshot(play->nav.get(), QStringLiteral("audience_slide_host_640x400"));

  // F5 again closes it; the host's window goes on as it was.
  pressInHost(Qt::Key_F5);
  EXPECT_FALSE(audience()->isOpen());
  EXPECT_FALSE(small->onAirNote()->isVisibleTo(small));
}

TEST_F(AudienceView, EscapeInEitherWindowAndTheHeaderButtonClose) {
  screens.add(QStringLiteral("TV"), kTv);
  play->nav->showFirst(new RouletteScreen(testContext(), model));
  auto* roulette = play->top<RouletteScreen>();
  for (int way = 0; way < 3; ++way) {
    roulette->audienceButton()->click();
    ASSERT_TRUE(audience()->isOpen()) << way;
    if (way == 0) QTest::keyClick(audience()->window(), Qt::Key_Escape);
    if (way == 1) pressInHost(Qt::Key_Escape);
    if (way == 2) roulette->audienceButton()->click();
    EXPECT_FALSE(audience()->isOpen()) << way;
    EXPECT_EQ(roulette->audienceButton()->text(), QStringLiteral("テレビに映す"));
  }
}

TEST_F(AudienceView, ClosingTheHostsWindowTakesTheTvsAlong) {
  screens.add(QStringLiteral("TV"), kTv);
  play->nav->showFirst(new SlideScreen(testContext(), model));
  pressInHost(Qt::Key_F5);
  ASSERT_TRUE(audience()->isOpen());
  EXPECT_FALSE(audience()->window()->testAttribute(Qt::WA_QuitOnClose));
  play->nav->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(audience()->isOpen());
}

TEST_F(AudienceView, UnpluggingTheTvClosesItAndTheShowGoesOn) {
  screens.add(QStringLiteral("TV"), kTv);
  play->nav->showFirst(new SlideScreen(testContext(), model));
  auto* slide = play->top<SlideScreen>();
  pressInHost(Qt::Key_F5);
  slide->startButton()->click();
  clock.advance(5s);
  ASSERT_TRUE(audience()->isOpen());

  screens.remove(QStringLiteral("TV"));
  EXPECT_FALSE(audience()->isOpen());
  EXPECT_FALSE(slide->audienceButton()->isVisibleTo(slide));
  EXPECT_FALSE(slide->onAirNote()->isVisibleTo(slide));
  EXPECT_FALSE(slide->state().isStopped);
  clock.advance(5s);
  EXPECT_EQ(slide->state().currentIndex, 2);
  EXPECT_EQ(slide->photoView()->photoPath(), model->photoPathList[2]);

  // Plugged in again: the button is back, and F5 opens the view on it.
  screens.add(QStringLiteral("TV"), kTv);
  EXPECT_TRUE(slide->audienceButton()->isVisibleTo(slide));
  pressInHost(Qt::Key_F5);
  EXPECT_TRUE(audience()->isOpen());
  EXPECT_EQ(tvPhoto()->photoView()->photoPath(), model->photoPathList[2]);
}

TEST_F(AudienceView, AtOneScreenF5SaysThatNoOtherScreenIsJoined) {
  play->nav->showFirst(new SlideScreen(testContext(), model));
  auto* slide = play->top<SlideScreen>();
  EXPECT_FALSE(slide->audienceButton()->isVisibleTo(slide));
  pressInHost(Qt::Key_F5);
  EXPECT_FALSE(audience()->isOpen());
  ASSERT_TRUE(audience()->message()->isVisible());
  EXPECT_EQ(audience()->message()->text(), QStringLiteral("もう一つの画面がつながっていません"));
  saveScreenshot(play->nav.get(), QStringLiteral("audience_one_screen_1280x720"));
}

// A TV at 200 % beside a laptop at 100 %: the view's sizes come from its own window and its
// photo is decoded for that screen's pixels.
TEST_F(AudienceView, TheTvsOwnSizeAndScale) {
  screens.add(QStringLiteral("TV"), QRect(1280, 0, 1280, 720), 2.0);
  play->nav->showFirst(new SlideScreen(testContext(), model));
  pressInHost(Qt::Key_F5);
  ASSERT_TRUE(audience()->isOpen());
  play->top<SlideScreen>()->startButton()->click();
  PhotoView* tvView = tvPhoto()->photoView();
  EXPECT_EQ(tvView->deviceBox(), tvView->size() * 2);
  EXPECT_GE(tvView->width(), 1280 * 0.9);
  ASSERT_TRUE(waitFor([&] {
    audience()->window()->grab();
    return !tvView->shownImage().isNull();
  }, "the TV's photo to be decoded"));
  // The 1600×1200 photo fills the 2× box's height: more pixels than the window's logical size.
  EXPECT_GT(tvView->shownImage().height(), tvView->height());
}

}  // namespace
