#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "my_app.h"
#include "support/console_capture.h"
#include "support/fake_audio.h"
#include "support/test_services.h"
#include "ui/kit/focus_look.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/home_screen.h"

namespace {

TEST(MyApp, WindowShowsTheHomeScreenOnceAndF11TogglesFullScreen) {
  ConsoleCapture console;
  const std::unique_ptr<QWidget> window(MyApp::createWindow(testContext()));
  window->show();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("「ピカリモ」ルーレット"));
  // The window's icon is drawn for each size from 16 to 256, not scaled from one.
  const QList<QSize> iconSizes = window->windowIcon().availableSizes();
  for (int side : {16, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(iconSizes.contains(QSize(side, side))) << side;
  auto* nav = window->findChild<Navigator*>();
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->depth(), 1);
  EXPECT_NE(qobject_cast<HomeScreen*>(nav->top()), nullptr);
  EXPECT_EQ(nav->transition(), nullptr);  // shown at once, no slide
  EXPECT_EQ(console.lines().size(), 2);  // one width/height pair for the first build
  EXPECT_TRUE(console.lines().value(0).startsWith(QStringLiteral("width")));
  // Before any input the first button shows that it has the focus, for a host at the keyboard.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* home = static_cast<HomeScreen*>(nav->top());
  EXPECT_TRUE(focus_look::shown(home->playButton()));

  QTest::keyClick(nav->top(), Qt::Key_F11);
  EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
  QTest::keyClick(nav->top(), Qt::Key_Escape);
  EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
}

TEST(MyApp, RoutesOpenTheirScreens) {
  FakeAudio audio;
  const std::unique_ptr<QWidget> window(MyApp::createWindow(testContext()));
  auto* nav = window->findChild<Navigator*>();
  for (const char* route : {"home_screen", "edit_list_screen", "sample_slide_screen", "sample_all_screen",
                            "sample_roulette_screen"}) {
    const int before = nav->depth();
    nav->pushNamed(QString::fromLatin1(route));
    nav->finishTransition();
    EXPECT_EQ(nav->depth(), before + 1) << route;
  }
}

}  // namespace
