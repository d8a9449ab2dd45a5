/*
 * Opens the slide show and the roulette at three window sizes and checks that the photo area, the
 * buttons and their text scale with the window. A table row supplies an opener that shows its
 * screen and returns the parts both have, so one loop body can measure either. The play is then
 * started on virtual time, with a screenshot before the start and one once a photo shows. The
 * clock and audio fakes are created before the first screen and outlive them all.
 */
#include <QFontInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <array>

#include "support/app_harness.h"
#include "support/fake_audio.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"

namespace {

using namespace std::chrono_literals;

// What the slide show and the roulette lay out alike: the photo area, and beside it the column of
// three buttons, the first of which starts the play.
struct PlayParts {
  PhotoView* photo;
  std::array<RaisedButton*, 3> buttons;
};

struct PlayScreenCase {
  const char* name;  // of the screenshots
  PlayParts (*open)(AppHarness& app);
  qreal textDivisor;  // the buttons' text is W / textDivisor high
  Millis running;     // how long the play runs before the screenshot of it
};

TEST(PlayScreens, LayoutFollowsTheWindow) {
  const PlayScreenCase cases[] = {
      {"slide",
       [](AppHarness& app) {
         app.nav->showFirst(new SampleSlideScreen(testContext()));
         auto* s = app.top<SampleSlideScreen>();
         return PlayParts{s->photoView(), {s->startButton(), s->allImagesButton(), s->rouletteButton()}};
       },
       50, 5000ms},
      {"roulette_sample",
       [](AppHarness& app) {
         app.nav->showFirst(new SampleRouletteScreen(testContext()));
         auto* r = app.top<SampleRouletteScreen>();
         return PlayParts{r->photoView(), {r->startStopButton(), r->passButton(), r->tooBadButton()}};
       },
       30, 1000ms},
  };
  VirtualClock clock;
  FakeAudio audio;
  for (const PlayScreenCase& c : cases) {
    for (QSize window : {QSize(1280, 720), QSize(900, 700), QSize(800, 600)}) {
      const QString name = QStringLiteral("%1_%2x%3").arg(QString::fromLatin1(c.name)).arg(window.width()).arg(window.height());
      SCOPED_TRACE(name.toStdString());
      // A new harness for each size builds the screen for that window instead of resizing it. The
      // pointers in parts belong to this pass of the loop and must not be kept beyond it.
      AppHarness app(window);
      const PlayParts parts = c.open(app);
      const qreal W = window.width(), H = window.height();
      EXPECT_EQ(parts.photo->size(), QSizeF(W * 0.7, H * 0.8).toSize());
      for (RaisedButton* b : parts.buttons) {
        EXPECT_EQ(b->size(), QSizeF(W / 5, W / 15).toSize());
        // At 1280 wide the text is 1280 / 50 = 25.6 px on the slide show and 1280 / 30 = 42.7 px
        // on the roulette. Pixel sizes are whole numbers, hence the tolerance of 1.
        EXPECT_NEAR(QFontInfo(b->font()).pixelSize(), W / c.textDivisor, 1);
      }
      EXPECT_LT(parts.photo->geometry().right(), parts.buttons[0]->x());
      saveScreenshot(app.nav.get(), name + QStringLiteral("_idle"));
      parts.buttons[0]->click();
      clock.advance(c.running);
      // The decode may still be under way after the virtual clock has advanced, so the screenshot
      // waits for an image.
      ASSERT_TRUE(waitFor([&] { return !parts.photo->shownImage().isNull(); }, "the play screen's photo to be decoded"));
      saveScreenshot(app.nav.get(), name + QStringLiteral("_showing"));
    }
  }
}

}  // namespace
