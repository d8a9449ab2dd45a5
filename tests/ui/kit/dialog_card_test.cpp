// CTest labels: text_and_files

#include <cerrno>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "support/app_harness.h"
#include "support/test_services.h"
#include "ui/kit/card.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/message_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/screen.h"
#include "ui/kit/theme.h"
#include "sets/store_messages.h"

namespace {

// A screen with one button of its own, which a dialog above must keep the keyboard from.
class ButtonScreen : public Screen {
 public:
  // The button is a child of the screen, so the two live and die together and the click handler
  // below can hold a bare this.
  ButtonScreen() : Screen(Qt::white, testContext()), button(new RaisedButton(QStringLiteral("登録"), theme::green, theme::white, this)) {
    button->setMetrics(QSizeF(120, 40), 16, false);
    button->move(20, 20);
    connect(button, &QAbstractButton::clicked, [this] { ++presses; });
  }
  RaisedButton* button;
  int presses = 0;

 protected:
  // Nothing is laid out here, so the button stays at (20, 20) in windows of all sizes.
  void build(qreal, qreal) override {}
};

const QString kMissingText = QStringLiteral(
    "写真名が変更、もしくは元のフォルダから移動しています。\n「セットを作成・編集」で編集してください。");
// A path without a single space, so ordinary word wrapping finds no blank to break it at.
const QString kLongPath = QStringLiteral(
    "/home/a-host-with-a-long-name/.local/share/Pikarimo/PikarimoRoulette/pikarimo_preferences.json");

// A dialog under a name for the failure trace. It holds a maker, not a card, because each window
// size is tested with a card and a harness of its own.
struct Shown {
  const char* name;
  std::function<DialogCard*()> make;
};

QList<Shown> everyDialog() {
  // A local, so the lambda below captures it by value: it runs after everyDialog() has returned.
  QColor noFill = theme::black;
  noFill.setAlphaF(0.54);
  return {
      {"missing photo", [] { return new DialogCard(kMissingText, {QStringLiteral("戻る")}); }},
      {"delete question",
       [noFill] {
         return new DialogCard(QStringLiteral("セットを削除しますか？"), QString(),
                               {DialogCard::Button{QStringLiteral("いいえ"), noFill, theme::white},
                                DialogCard::Button{QStringLiteral("はい"), theme::red, theme::white}});
       }},
      {"unreadable store",
       [] {
         return new DialogCard(QStringLiteral("保存されたセットを読み込めないため、保存しませんでした。"),
                               store_messages::loadFailedBody(store_messages::LoadProblem::Broken, kLongPath),
                               {DialogCard::Button{QStringLiteral("戻る")},
                                DialogCard::Button{store_messages::setAsideLabel, theme::blue, theme::white}});
       }},
      {"failed write",
       [] {
         // ENOSPC is the system's "no space left on device", so this body is the one shown for a
         // full disk.
         return new DialogCard(QStringLiteral("セットを保存できませんでした。"),
                               store_messages::writeFailedBody(FileError::fromSystem(ENOSPC), kLongPath),
                               {DialogCard::Button{QStringLiteral("戻る")}});
       }},
  };
}

// Two outcomes are allowed. Either the card has the height its text asks for and shows no scroll
// bar, or it is lower than that, and then it must fill the height it may take and show the bar.
// Which one applies is read from the card itself, not listed per window.
TEST(DialogCard, IsAsHighAsItsTextAtTheWidthItGetsAndScrollsVisiblyWhereItCannot) {
  for (QSize window : {QSize(1280, 720), QSize(800, 600), QSize(700, 450), QSize(660, 400), QSize(640, 400)}) {
    for (const Shown& shown : everyDialog()) {
      SCOPED_TRACE(std::string(shown.name) + " at " + std::to_string(window.width()) + "x" + std::to_string(window.height()));
      AppHarness app(window);
      app.nav->showFirst(new ButtonScreen);
      DialogCard* d = shown.make();
      app.nav->pushDialog(d, false);
      QCoreApplication::processEvents();
      // The card leaves at least 80 pixels of the window's width free: at 640 it may be 560 wide
      // at most.
      EXPECT_LE(d->width(), window.width() - 80);
      // Asked for the width the card really got, since a narrower card wraps its text onto more
      // lines and needs more height.
      const int needed = d->heightForWidth(d->width());
      QScrollArea* area = d->textArea();
      QWidget* text = area->widget();
      for (QLabel* label : {d->title(), d->body()}) {
        // A card without a title or a body returns null for that label.
        if (!label) continue;
        // Every line of the text is laid out, at the label's real width.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_LE(label->geometry().bottom(), text->height());
      }
      if (d->height() == needed) {
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_LE(text->height(), area->viewport()->height());
      } else {
        // Too small a window: the card takes all the room it has and the text scrolls, with its bar in view.
        EXPECT_LT(d->height(), needed);
        // 48 pixels of the window's height stay free, so in a window 400 high the card is exactly
        // 352.
        EXPECT_EQ(d->height(), window.height() - 48);
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        EXPECT_GT(text->height(), area->viewport()->height());
      }
      // Checked in both outcomes: when the text scrolls, the buttons must still lie whole inside
      // the card.
      for (int i = 0; i < d->buttonCount(); ++i) EXPECT_TRUE(d->rect().contains(d->button(i)->geometry())) << i;
      // The card stands on its shadow: below it the backdrop (white dimmed to 117) is darker still.
      const QImage render = app.nav->grab().toImage();
      // The limit is 97, so four pixels below the card the shadow has to take off at least 21
      // levels. White under a black backdrop stays grey, so the red channel alone is enough.
      EXPECT_LT(qRed(render.pixel(d->geometry().center().x(), d->geometry().bottom() + 4)), 117 - 20);
    }
  }
}

TEST(DialogCard, TheMissingPhotoTextIsWholeAtEveryWidthDownToTheSmallestWindow) {
  // It wraps onto a third line below about 670 pixels; the card then grows with it.
  for (int width = 640; width <= 720; width += 10) {
    AppHarness app(QSize(width, 400));
    app.nav->showFirst(new ButtonScreen);
    auto* d = new DialogCard(kMissingText, {QStringLiteral("戻る")});
    app.nav->pushDialog(d, false);
    QCoreApplication::processEvents();
    EXPECT_GE(d->title()->height(), d->title()->heightForWidth(d->title()->width())) << width;
    // The label having its full height is not enough, as the viewport could still cut it off. The
    // viewport itself has to be as high as the wrapped text.
    EXPECT_GE(d->textArea()->viewport()->height(), d->title()->heightForWidth(d->title()->width())) << width;
    EXPECT_FALSE(d->textArea()->verticalScrollBar()->isVisible()) << width;
    if (width == 640) saveScreenshot(app.nav.get(), QStringLiteral("dialog_missing_photo_640x400_kit"));
  }
}

// Starts each test with the keyboard on the screen's own button, so that a dialog opened later has
// to take the focus away from it and can be checked for giving it back.
class DialogKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    app.nav->showFirst(screen);
    app.nav->window()->activateWindow();
    // Qt reports a focus widget only in the active window, so the wait comes before the focus is
    // set and before the first key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.nav->window()));
    screen->button->setFocus(Qt::TabFocusReason);
  }
  // The focus widget is looked up anew at each press, so a key follows the focus wherever the
  // previous one moved it.
  void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods); }

  AppHarness app{QSize(800, 600)};
  // Handed to the navigator in SetUp(); the fixture never deletes it.
  ButtonScreen* screen = new ButtonScreen;
};

TEST_F(DialogKeyboard, TabGoesRoundTheDialogsButtonsAndNeverReachesTheScreenBeneath) {
  // One label is passed, yet the card has two buttons: showMessage() puts its own at index 0 and
  // "次へ" comes at index 1.
  DialogCard* d = showMessage(app.nav.get(), QStringLiteral("題"), QStringLiteral("本文"), {QStringLiteral("次へ")});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), d->button(0));  // the safe button first
  // From button 0, three Tabs give 1, 0, 1: the second one wraps past the last button instead of
  // leaving the card.
  const QList<QWidget*> forward{d->button(1), d->button(0), d->button(1)};
  for (QWidget* next : forward) {
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), d->button(0));
  // Focus asked for beneath the dialog comes back into it; Space then presses nothing beneath.
  screen->button->setFocus(Qt::OtherFocusReason);
  // No events are processed in between, so the focus has to be back in the dialog as soon as
  // setFocus() returns.
  EXPECT_EQ(QApplication::focusWidget(), d->button(0));
  // Tab moves from button 0 to "次へ", and Space presses it. A count of 0 below shows that the press
  // did not land on the screen's button.
  key(Qt::Key_Tab);
  key(Qt::Key_Space);
  EXPECT_EQ(screen->presses, 0);
  EXPECT_EQ(app.nav->depth(), 1);  // "次へ" closed it
  // The keyboard goes back where it was before the dialog.
  EXPECT_EQ(QApplication::focusWidget(), screen->button);
}

TEST_F(DialogKeyboard, EscapeIsAClickOutsideTheDialog) {
  struct Case {
    bool dismissible;
    int depthAfter;
  };
  // With the card up the depth is 2. Escape takes a dismissible card away, leaving 1, and leaves
  // the other where it is.
  for (const Case c : {Case{true, 1}, Case{false, 2}}) {
    auto* d = new DialogCard(kMissingText, {QStringLiteral("戻る")});
    app.nav->pushDialog(d, c.dismissible);
    ASSERT_EQ(QApplication::focusWidget(), d->button(0));
    key(Qt::Key_Escape);
    EXPECT_EQ(app.nav->depth(), c.depthAfter) << c.dismissible;
    if (app.nav->depth() == 2) {
      key(Qt::Key_Return);  // Enter presses the focused button, as Space does
      // Nothing is connected to this card's buttonPressed, so the test takes it off the navigator
      // itself.
      app.nav->removeDialog(d);
    }
    EXPECT_EQ(screen->presses, 0);
  }
}

TEST_F(DialogKeyboard, ArrowKeysScrollATextThatDoesNotFit) {
  app.resize(QSize(640, 400));
  // 480 characters, far more than a window 640 by 400 can show. The window is resized first so
  // that the card is laid out for the small size from the start.
  DialogCard* d = showMessage(app.nav.get(), QStringLiteral("題"), QString(60, QChar(u'長')).repeated(8));
  // Lets the layout settle, as the bar's maximum is read next.
  QCoreApplication::processEvents();
  QScrollBar* bar = d->textArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // The keys go to the focused widget, not to the scroll bar, so the card has to pass them on to
  // its text.
  key(Qt::Key_PageDown);
  EXPECT_GT(bar->value(), 0);
  key(Qt::Key_Up);
  // One line up and then a page up cover at least the one page scrolled down, and the bar stops at
  // 0.
  key(Qt::Key_PageUp);
  EXPECT_EQ(bar->value(), 0);
}

// Every kind of kit button: a click leaves no focus look behind, Tab shows one.
TEST(FocusLook, AClickLeavesNoFocusLookAndTabShowsOne) {
  struct Kind {
    const char* name;
    std::function<QAbstractButton*(QWidget*)> make;
  };
  const Kind kinds[] = {
      {"raised", [](QWidget* p) {
         auto* b = new RaisedButton(QStringLiteral("写真を追加"), theme::blue, theme::white, p);
         b->setMetrics(QSizeF(160, 48), 18, false);
         return b;
       }},
      {"dialog", [](QWidget* p) { return new DialogButton(QStringLiteral("戻る"), std::nullopt, QColor(), p); }},
      {"dialog filled", [](QWidget* p) { return new DialogButton(QStringLiteral("はい"), theme::red, theme::white, p); }},
      {"icon", [](QWidget* p) { return new IconButton(IconButton::Icon::BackArrow, p); }},
      {"card", [](QWidget* p) {
         auto* c = new Card(QStringLiteral("旅行"), theme::paleYellow, 5, p);
         c->resize(200, 80);
         return c;
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QWidget window;
    window.resize(400, 200);
    // Created before the button under test, which puts it earlier in the Tab order: one Tab from
    // here lands on that button.
    auto* before = new QPushButton(QStringLiteral("前"), &window);
    before->move(300, 150);
    QAbstractButton* b = kind.make(&window);
    b->move(40, 40);
    b->adjustSize();
    // A kind left without a size by its hint would give nothing to grab or to click.
    if (b->size().isEmpty()) b->resize(100, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto look = [&] {
      QTest::mouseMove(&window, QPoint(5, 5));  // away, so no hover look either
      QCoreApplication::processEvents();
      return b->grab().toImage();
    };
    // The reference for the comparisons below, taken before the button has been clicked or tabbed
    // to.
    const QImage rest = look();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(look(), rest);
    // Takes the focus off the button, so that it arrives there again by the Tab key and not by the
    // click.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(b->hasFocus());
    EXPECT_NE(look(), rest);
    // A click elsewhere in the window ends the keyboard's look, though the focus stays.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 195));
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(look(), rest);
  }
}

}  // namespace
