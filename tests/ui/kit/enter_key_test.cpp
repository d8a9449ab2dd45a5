/*
 * Sends hand-made key events straight to one button of each kit kind and counts its clicked
 * signals. Delivery bypasses the focus and the window system, so no button has to be shown or
 * active. The same button takes the presses in table order and is then disabled for a last one, so
 * the counts build on each other.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

#include "ui/kit/card.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"

namespace {

// Enter and Return press every kind of button once, as Space does; a held key, a key with Ctrl
// and a disabled button press nothing.
TEST(EnterKey, PressesEveryKindOfButtonOnce) {
  struct Kind {
    const char* name;
    std::function<QAbstractButton*()> make;
  };
  const Kind kinds[] = {
      {"raised button", [] { return new RaisedButton(QStringLiteral("スタート"), theme::yellow, theme::black); }},
      {"icon button", [] { return new IconButton(IconButton::Icon::BackArrow); }},
      {"card", [] { return new Card(QStringLiteral("忘年会"), theme::paleYellow, 5); }},
      {"dialog button", [] { return new DialogButton(QStringLiteral("戻る"), std::nullopt, theme::blue); }},
  };
  // clicksAfter is the running total for the button, not the clicks of this one press: 1, 2, then
  // still 2 for the held key and for Ctrl. Reordering the rows changes the totals.
  struct Press {
    int key;
    Qt::KeyboardModifiers mods;
    bool autoRepeat;
    int clicksAfter;
  };
  const Press presses[] = {{Qt::Key_Return, Qt::NoModifier, false, 1},
                           {Qt::Key_Enter, Qt::KeypadModifier, false, 2},
                           {Qt::Key_Return, Qt::NoModifier, true, 2},
                           {Qt::Key_Return, Qt::ControlModifier, false, 2}};
  for (const Kind& kind : kinds) {
    std::unique_ptr<QAbstractButton> button(kind.make());
    QSignalSpy clicks(button.get(), &QAbstractButton::clicked);
    for (const Press& p : presses) {
      // Built by hand because the constructor lets the test set the auto-repeat flag of a held
      // key.
      QKeyEvent press(QEvent::KeyPress, p.key, p.mods, QString(), p.autoRepeat);
      QApplication::sendEvent(button.get(), &press);
      EXPECT_EQ(clicks.count(), p.clicksAfter) << kind.name << " key " << p.key << " repeat " << p.autoRepeat;
    }
    button->setEnabled(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(button.get(), &press);
    EXPECT_EQ(clicks.count(), 2) << kind.name << " disabled";
  }
}

}  // namespace
