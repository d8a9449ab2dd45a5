/*
 * Checks the home screen by its console output and by its geometry. Each test puts a HomeScreen
 * into a harness window of known size and compares what it wrote, or where its heading and buttons
 * lie, with values worked out from that size.
 */
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/console_capture.h"
#include "support/test_services.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/home_screen.h"

namespace {

// The capture starts before the screen is shown, or the first two lines would be lost. The resize
// must add exactly two more, which mid(2) picks out.
TEST(HomeScreen, WritesWindowSizeAtEveryBuild) {
  ConsoleCapture console;
  AppHarness app(QSize(1280, 720));
  app.nav->showFirst(new HomeScreen(testContext()));
  EXPECT_EQ(console.lines(), (QStringList{"width1280.0", "height720.0"}));
  app.resize(QSize(800, 600));
  EXPECT_EQ(console.lines().mid(2), (QStringList{"width800.0", "height600.0"}));
}

TEST(HomeScreen, SizesFollowTheWidth) {
  for (QSize window : {QSize(1280, 720), QSize(800, 600)}) {
    AppHarness app(window);
    app.nav->showFirst(new HomeScreen(testContext()));
    auto* home = app.top<HomeScreen>();
    const qreal W = window.width();
    for (RaisedButton* b : {home->playButton(), home->editButton(), home->sampleButton()}) {
      // At 1280 wide a button is 640 x 128, at 800 wide 400 x 80.
      EXPECT_EQ(b->size(), QSizeF(W / 2, W / 10).toSize());
      EXPECT_NEAR(b->x() + b->width() / 2.0, W / 2, 1);
      EXPECT_EQ(b->font().weight(), QFont::Black);
      EXPECT_NEAR(QFontInfo(b->font()).pixelSize(), W / 30, 1);
    }
    const QFontInfo heading(home->heading()->font());
    EXPECT_NEAR(heading.pixelSize(), W / 18, 1);
    EXPECT_TRUE(heading.family().startsWith(QStringLiteral("Noto Sans JP"))) << heading.family().toStdString();
    EXPECT_EQ(heading.weight(), QFont::Black);
    // QRect::bottom() is y + height - 1, hence the extra - 1 to get the true gap: about 43 pixels
    // at 1280.
    EXPECT_NEAR(home->editButton()->y() - home->playButton()->geometry().bottom() - 1, W / 30, 1);
    EXPECT_NEAR(home->playButton()->y() - home->heading()->geometry().bottom() - 1, W / 15, 1);
    // The column is centred vertically.
    const int top = home->heading()->y();
    const int bottom = home->sampleButton()->geometry().bottom() + 1;
    EXPECT_NEAR(top, window.height() - bottom, 2);
    saveScreenshot(app.nav.get(), QStringLiteral("home_%1x%2").arg(window.width()).arg(window.height()));
  }
}

}  // namespace
