// CTest labels: text_and_files

#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/photo_files.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include <QPushButton>

#include "ui/kit/dialog_card.h"
#include "ui/kit/navigator.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/screen.h"
#include "ui/kit/back_animation.h"

namespace {

// A screen painted in one colour, left half darker, so a grab shows which part is where.
class ColourScreen : public Screen {
 public:
  explicit ColourScreen(QColor c) : Screen(c, testContext()) {}
  int builds = 0;
  int releases = 0;

 protected:
  void build(qreal, qreal) override { ++builds; }
  void release() override { ++releases; }
};

TEST(Navigator, BackSlideCoversTheLeftHalfHalfwayThrough) {
  AppHarness app(QSize(800, 400));
  app.nav->showFirst(new ColourScreen(Qt::red));
  auto* incoming = new ColourScreen(Qt::blue);
  backAnimation(incoming, app.nav->top());
  QVariantAnimation* slide = app.nav->transition();
  ASSERT_NE(slide, nullptr);
  slide->pause();

  struct Case { int ms; int left; };
  for (Case c : {Case{0, -800}, Case{150, -400}}) {
    slide->setCurrentTime(c.ms);
    EXPECT_EQ(incoming->geometry(), QRect(c.left, 0, 800, 400)) << c.ms << " ms";
  }
  const QImage shot = app.nav->grab().toImage();
  EXPECT_EQ(shot.pixelColor(100, 200), QColor(Qt::blue));  // the new screen on the left half
  EXPECT_EQ(shot.pixelColor(700, 200), QColor(Qt::red));   // the old one, unmoved, on the right
  EXPECT_EQ(app.nav->entry(0)->geometry(), QRect(0, 0, 800, 400));
  slide->setCurrentTime(300);
  EXPECT_EQ(incoming->geometry(), QRect(0, 0, 800, 400));
}

// The standard move's first frame is on screen as soon as the page is pushed, not a tick later;
// the animation's own ticks never put the page back behind it, and it still lasts 300 ms.
TEST(Navigator, AForwardMoveShowsItsFirstFrameAtOnce) {
  AppHarness app(QSize(1000, 400));
  app.nav->showFirst(new ColourScreen(Qt::red));
  auto* incoming = new ColourScreen(Qt::blue);
  app.nav->push(incoming);
  QVariantAnimation* move = app.nav->transition();
  ASSERT_NE(move, nullptr);
  move->pause();
  const int first = incoming->x();
  EXPECT_GT(first, 500);  // part of the page is in view...
  EXPECT_LT(first, 1000);
  EXPECT_EQ(app.nav->grab().toImage().pixelColor(999, 200), QColor(Qt::blue));
  move->setCurrentTime(0);  // ...and the animation's start does not take it back out
  EXPECT_EQ(incoming->x(), first);
  move->setCurrentTime(150);
  EXPECT_LT(incoming->x(), first);
  EXPECT_EQ(move->duration(), Navigator::transitionMs);
  move->setCurrentTime(Navigator::transitionMs);
  EXPECT_EQ(incoming->geometry(), QRect(0, 0, 1000, 400));
}

TEST(Navigator, BackSlideEasesInAndOut) {
  AppHarness app(QSize(1000, 400));
  app.nav->showFirst(new ColourScreen(Qt::red));
  auto* incoming = new ColourScreen(Qt::blue);
  app.nav->pushBackSlide(incoming);
  QVariantAnimation* slide = app.nav->transition();
  slide->pause();
  slide->setCurrentTime(75);  // a quarter of the time covers less than a quarter of the way
  const int quarter = incoming->x() + 1000;
  EXPECT_GT(quarter, 50);
  EXPECT_LT(quarter, 250);
}

TEST(Navigator, MovesOnlyAddAndOnlyDialogsAreRemoved) {
  AppHarness app;
  auto* first = new ColourScreen(Qt::red);
  app.nav->showFirst(first);
  app.nav->push(new ColourScreen(Qt::green));
  app.settle();
  backAnimation(new ColourScreen(Qt::blue), app.nav->top());
  app.settle();
  ASSERT_EQ(app.nav->depth(), 3);
  EXPECT_TRUE(first->isHidden());  // covered screens stay alive but are not drawn
  EXPECT_FALSE(app.nav->top()->isHidden());

  auto* dialog = new QLabel(QStringLiteral("?"));
  app.nav->pushDialog(dialog, false);
  EXPECT_EQ(app.nav->depth(), 4);
  EXPECT_FALSE(app.nav->entry(2)->isHidden());  // the screen shows through the backdrop
  QTest::mouseClick(app.nav->top(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(app.nav->depth(), 4);  // this dialog ignores clicks outside it
  app.nav->removeDialog(dialog);
  EXPECT_EQ(app.nav->depth(), 3);

  app.nav->pushDialog(new QLabel(QStringLiteral("!")), true);
  QTest::mouseClick(app.nav->top(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(app.nav->depth(), 3);
}

TEST(Navigator, ADialogCardClosesThroughItsButton) {
  AppHarness app(QSize(800, 500));
  app.nav->showFirst(new ColourScreen(Qt::white));
  auto* dialog = new DialogCard(QStringLiteral("写真名が変更されています。\n編集してください。"), {QStringLiteral("戻る")});
  QObject::connect(dialog, &DialogCard::buttonPressed, [&](int i) {
    EXPECT_EQ(i, 0);
    app.nav->removeDialog(dialog);
  });
  app.nav->pushDialog(dialog, false);
  EXPECT_TRUE(app.nav->rect().contains(dialog->mapTo(app.nav.get(), dialog->rect().center())));
  saveScreenshot(app.nav.get(), QStringLiteral("dialog_800x500"));
  QTest::mouseClick(dialog->button(0), Qt::LeftButton);
  EXPECT_EQ(app.nav->depth(), 1);
}

// Covered screens are never shown again: they let go of what they hold once, and a resize
// builds only the screen on top.
TEST(Navigator, ResizeRebuildsOnlyTheScreenOnTopAndCoveredScreensLetGo) {
  AppHarness app;
  auto* below = new ColourScreen(Qt::red);
  app.nav->showFirst(below);
  auto* above = new ColourScreen(Qt::green);
  app.nav->push(above);
  EXPECT_FALSE(below->isCovered());  // it shows beside the incoming screen
  app.settle();
  EXPECT_TRUE(below->isCovered());
  EXPECT_EQ(below->releases, 1);
  app.nav->pushDialog(new DialogCard(QStringLiteral("?"), {QStringLiteral("OK")}), true);
  EXPECT_FALSE(above->isCovered());  // a dialog lets its screen show through

  const int belowBefore = below->builds;
  const int aboveBefore = above->builds;
  app.resize(QSize(640, 480));
  EXPECT_EQ(below->builds, belowBefore);
  EXPECT_EQ(above->builds, aboveBefore + 1);
  EXPECT_EQ(above->size(), QSize(640, 480));
  app.nav->push(new ColourScreen(Qt::blue));
  app.settle();
  EXPECT_EQ(below->releases, 1);
  EXPECT_EQ(above->releases, 1);
}

TEST(Navigator, ACoveredScreenLetsGoOfThePhotoItShowed) {
  AppHarness app;
  const PhotoFolder photos;
  const QString file = photos.plain(QStringLiteral("photo.png"), Qt::darkCyan, QSize(320, 240));
  ASSERT_FALSE(file.isEmpty());
  auto* below = new ColourScreen(Qt::red);
  auto* view = new PhotoView(testContext(), below);
  view->setGeometry(0, 0, 400, 300);
  view->setPhotoPath(file);
  app.nav->showFirst(below);
  ASSERT_TRUE(waitFor([&] { return !view->shownImage().isNull(); }, "the photo view to show a decoded photo"));
  app.nav->push(new ColourScreen(Qt::green));
  app.settle();
  ASSERT_TRUE(below->isCovered());
  EXPECT_TRUE(view->shownImage().isNull());
}

}  // namespace
