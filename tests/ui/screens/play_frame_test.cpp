// The frame every play screen shares: the header row, 「テレビに映す」, the host's on-air note and
// the blank curtain sit alike on the slide show, the roulette and the grid of all photos, in
// their sample and user forms, at any window size.
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "support/app_harness.h"
#include "support/fake_audio.h"
#include "support/photo_sets.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "ui/kit/audience.h"
#include "ui/kit/blank_curtain.h"
#include "ui/kit/header_row.h"
#include "ui/kit/photo_view.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/play/play_frame.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/show_grid.h"

namespace {

struct FrameCase {
  const char* name;
  std::function<PlayFrame*()> make;
  // The screen's own part: the photo area or the grid.
  std::function<QWidget*(PlayFrame*)> stage;
  bool blanks;
};

QWidget* photoArea(PlayFrame* s) {
  if (auto* slide = qobject_cast<SlideShowScreen*>(s)) return slide->photoView();
  return static_cast<RouletteView*>(s)->photoView();
}

QWidget* grid(PlayFrame* s) { return static_cast<AllImagesView*>(s)->grid(); }

TEST(PlayFrame, EveryPlayScreenWearsTheSameFrameAtEverySize) {
  VirtualClock clock;
  FakeAudio audio;
  const FrameCase cases[] = {
      {"sample slide show", [] { return new SampleSlideScreen(testContext()); }, photoArea, true},
      {"slide show", [] { return new SlideScreen(testContext(), setOfPhotos(3)); }, photoArea, true},
      {"sample roulette", [] { return new SampleRouletteScreen(testContext()); }, photoArea, true},
      {"roulette", [] { return new RouletteScreen(testContext(), setOfPhotos(3)); }, photoArea, true},
      {"sample grid", [] { return new SampleAllImagesScreen(testContext()); }, grid, false},
      {"grid", [] { return new AllImagesScreen(testContext(), setOfPhotos(3)); }, grid, false},
  };
  for (const FrameCase& c : cases) {
    for (QSize window : {QSize(1280, 720), QSize(640, 400)}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(window.width()) + "x" + std::to_string(window.height()));
      AppHarness app(window);
      app.nav->showFirst(c.make());
      auto* screen = app.top<PlayFrame>();
      ASSERT_NE(screen, nullptr);
      const qreal W = window.width(), H = window.height(), margin = W / 100;

      // The header row along the top inside the outer margin, the TV button in it, the screen's
      // own part below it.
      HeaderRow* header = screen->header();
      EXPECT_EQ(header->geometry(), QRectF(margin, margin, W - 2 * margin, header->height()).toRect());
      EXPECT_TRUE(header->isAncestorOf(screen->audienceButton()));
      QWidget* stage = c.stage(screen);
      EXPECT_GE(stage->y(), header->geometry().bottom());
      EXPECT_LE(stage->geometry().bottom(), H);

      // The on-air note in the stage's top right corner while the TV shows the screen.
      screen->audienceShown(true);
      OnAirNote* note = screen->onAirNote();
      ASSERT_TRUE(note->isVisibleTo(screen));
      const int inset = qRound(margin);
      EXPECT_EQ(note->geometry().right(), stage->geometry().right() - inset);
      EXPECT_EQ(note->y(), stage->y() + inset);
      screen->audienceShown(false);
      EXPECT_FALSE(note->isVisibleTo(screen));

      // B blanks the photo screens; the grid has no blank key, and B leaves it as it was.
      QTest::keyClick(screen, Qt::Key_B);
      if (c.blanks) {
        ASSERT_NE(screen->curtain(), nullptr);
        EXPECT_TRUE(screen->curtain()->isVisible());
        EXPECT_EQ(screen->curtain()->geometry(), screen->rect());
        QTest::keyClick(screen, Qt::Key_B);
        EXPECT_FALSE(screen->curtain()->isVisible());
      } else {
        EXPECT_EQ(screen->curtain(), nullptr);
        EXPECT_EQ(screen->findChild<BlankCurtain*>(), nullptr);
      }
    }
  }
}

}  // namespace
