// CTest labels: text_and_files

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "support/editor_fixture.h"
#include "ui/kit/theme.h"
#include "ui/widgets/name_field.h"

namespace {

// Pixels in `area` of `image` darker than the field's pale yellow: where text is drawn.
int inkIn(const QImage& image, const QRect& area) {
  // Both loops include the last row and column, because bottom() and right() of a QRect lie inside
  // it. The area is given in widget coordinates and used directly on the grabbed image, so the two
  // must have the same scale.
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 200) ++ink;
  return ink;
}

// A window width and the divisor that gives the field's height: 1280 with 8 makes a field 160
// high, with 10 one 128 high.
struct FieldCase {
  qreal width;
  qreal heightDivisor;  // the registration screen's W/8, the editing screen's W/10
};

// CTest lists each case with its printed value.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.width << " wide, W/" << c.heightDivisor << " high"; }

class NameFieldTest : public ::testing::TestWithParam<FieldCase> {
 protected:
  void SetUp() override {
    const qreal W = GetParam().width;
    window.resize(int(W), 300);
    // A second input in the window gives the focus somewhere else to go, so a test can take it
    // away from the field.
    other = new QLineEdit(&window);
    other->move(0, 250);
    field = new NameField(&window);
    field->setMetrics(QSizeF(W / 1.3, W / GetParam().heightDivisor), W / 30);
    window.show();
    window.activateWindow();
    // A widget has the focus only in an active window. Failing here skips the test body, which
    // would otherwise report misleading focus errors.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
  }
  QRect inner() const {
    return field->rect().adjusted(NameField::borderWidth, NameField::borderWidth, -NameField::borderWidth,
                                  -NameField::borderWidth);
  }

  // Parent of both inputs, which it deletes along with itself; the two pointers below own nothing.
  QWidget window;
  QLineEdit* other = nullptr;
  NameField* field = nullptr;
};

TEST_P(NameFieldTest, TheHintShowsWhileFocusedAndEmptyAndTheLabelRestsInTheMiddle) {
  QLabel* label = field->label();
  QLabel* hint = field->hint();
  // Empty and unfocused: the label in the middle of the box, no hint.
  EXPECT_NEAR(label->geometry().center().y(), inner().center().y(), 1);
  EXPECT_NEAR(label->geometry().center().x(), inner().center().x(), 1);
  EXPECT_FALSE(hint->isVisible());

  field->lineEdit()->setFocus();
  ASSERT_TRUE(field->lineEdit()->hasFocus());
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), QStringLiteral("セットの名前を入力"));
  EXPECT_TRUE(inner().contains(hint->geometry()));
  EXPECT_TRUE(inner().contains(label->geometry()));
  EXPECT_FALSE(hint->geometry().intersects(label->geometry()));  // the floating label sits above
  // The floating label must be tall enough for its font, and the hint wide enough for its whole
  // text, or either would be cut off in the smaller windows.
  EXPECT_LE(QFontMetrics(label->font()).height(), label->height() + 1);
  EXPECT_LE(QFontMetrics(hint->font()).horizontalAdvance(hint->text()), hint->width());
  // And it is really drawn, in the hint's place.
  const QImage shot = field->grab().toImage();
  // Being visible does not prove that anything was painted, so dark pixels are counted where the
  // hint stands.
  EXPECT_GT(inkIn(shot, hint->geometry()), 30);

  // Typed text takes the hint's place; emptied again, the hint comes back.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("夏"));
  // The event is sent by hand because the character has no key of its own. sendEvent delivers it
  // before returning, so the hint can be checked at once.
  QApplication::sendEvent(field->lineEdit(), &press);
  EXPECT_FALSE(hint->isVisible());
  QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
  EXPECT_TRUE(hint->isVisible());
  // Text still being composed by an input method hides it too.
  QInputMethodEvent composing(QStringLiteral("なつ"), {});
  // Text in composition is not yet part of the line edit's text(), so a hint that watched only
  // text() would stay and be drawn over it. The empty event further down cancels the composition.
  QApplication::sendEvent(field->lineEdit(), &composing);
  EXPECT_FALSE(hint->isVisible());
  QInputMethodEvent cancelled(QString(), {});
  QApplication::sendEvent(field->lineEdit(), &cancelled);
  EXPECT_TRUE(hint->isVisible());

  other->setFocus();
  EXPECT_FALSE(hint->isVisible());
  EXPECT_NEAR(label->geometry().center().y(), inner().center().y(), 1);
}

// Pixels in `area` close to the theme's blue.
int blueIn(const QImage& image, const QRect& area) {
  int blue = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The three channel differences are added and the sum compared with 60, which adds one or
      // nothing to the count. A pixel off by 19 in each channel (57) counts as blue, one off by 20
      // (60) does not.
      blue += qAbs(c.red() - theme::blue.red()) + qAbs(c.green() - theme::blue.green()) + qAbs(c.blue() - theme::blue.blue()) < 60;
    }
  return blue;
}

TEST_P(NameFieldTest, WhileFocusedTheLabelTheLineAndTheCaretAreBlue) {
  QLineEdit* edit = field->lineEdit();
  // Starts one row below the text area, since bottom() is still its last row. It is worked out at
  // each call, so it follows the geometry the field has once focused.
  const auto lineArea = [&] { return QRect(edit->x(), edit->geometry().bottom() + 1, edit->width(), NameField::focusLineWidth); };
  const QImage unfocused = field->grab().toImage();
  // With no blue at all before the focus, whatever is counted later must come from it.
  EXPECT_EQ(blueIn(unfocused, field->rect()), 0);
  EXPECT_NE(field->label()->palette().color(QPalette::WindowText), theme::blue);

  edit->setFocus();
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("忘年会"));
  QApplication::sendEvent(edit, &press);
  const QImage focused = field->grab().toImage();
  EXPECT_EQ(field->label()->palette().color(QPalette::WindowText), theme::blue);
  EXPECT_GT(blueIn(focused, field->label()->geometry()), 10);
  // The line runs under the whole text area.
  EXPECT_GE(blueIn(focused, lineArea()), edit->width() * NameField::focusLineWidth * 9 / 10);
  // The caret stands just after the typed text, blue, with nothing dark drawn for it.
  const QRect caret = QRect(edit->mapTo(field, QPoint(edit->width() / 2, 0)), QSize(edit->width() / 2, edit->height()))
                          .intersected(field->rect());
  // A caret one pixel wide must be blue over more than half the height of the text area to pass.
  EXPECT_GT(blueIn(focused, caret), edit->height() / 2);

  other->setFocus();
  EXPECT_EQ(blueIn(field->grab().toImage(), field->rect()), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NameFieldTest,
                         ::testing::Values(FieldCase{1280, 8}, FieldCase{800, 8}, FieldCase{640, 8}, FieldCase{1280, 10},
                                           FieldCase{800, 10}, FieldCase{640, 10}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // numbers lose their decimals: 1280 and 8 give 1280_W_over_8.
                           return std::to_string(int(info.param.width)) + "_W_over_" +
                                  std::to_string(int(info.param.heightDivisor));
                         });

class NameFieldOnScreen : public EditorFixture {};

TEST_F(NameFieldOnScreen, TheFocusedEmptyFieldShowsItsHintInBothEditors) {
  // One stored set with an empty title, so that the editing screen also opens with an empty field.
  writeStoreFile(storeFileFor({{"", {}}}));
  for (QSize size : {QSize(1280, 720), QSize(800, 600), QSize(640, 400)}) {
    for (int editor = 0; editor < 2; ++editor) {
      app.reset();
      // The two calls return different screen types, so one is cast to the common base to give the
      // expression a single type.
      SetEditorScreen* s = editor == 0 ? static_cast<SetEditorScreen*>(openRegister(size)) : openEditor(0, size);
      ASSERT_NE(s, nullptr);
      app->nav->window()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(app->nav->window()));
      s->nameField()->lineEdit()->setFocus();
      EXPECT_TRUE(s->nameField()->hint()->isVisible());
      // The picture's name holds only the window size, so one of the two editors is taken and the
      // other cannot overwrite it.
      if (editor == 0)
        saveScreenshot(app->nav.get(), QStringLiteral("name_field_focused_%1x%2").arg(size.width()).arg(size.height()));
    }
  }
}

}  // namespace
