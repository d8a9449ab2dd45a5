#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The set-name field of the set editors: a pale-yellow box with a black border holding a centred
// single-line field with a floating label and a hint. The screen sets its content from the title
// it keeps at every build; every edit is reported at once. While it has focus, its label, a line
// under the text and the caret are drawn in the theme's blue.
class NameField : public QWidget {
  Q_OBJECT
 public:
  static constexpr int borderWidth = 3;
  // The blue line under the text while the field has focus.
  static constexpr int focusLineWidth = 2;

  explicit NameField(QWidget* parent = nullptr);

  // Box size and the entered text's pixel size, recomputed by the screen at every build.
  void setMetrics(QSizeF box, qreal textPixelSize);
  // Shows `title`; the caret, the selection and the focus stay where they are when the text is
  // already the same, as after a redraw caused by something else.
  void setTitle(const QString& title);

  QLineEdit* lineEdit() const { return edit_; }
  QLabel* label() const { return label_; }
  // "セットの名前を入力", on show while the field is focused and empty.
  QLabel* hint() const { return hint_; }

 Q_SIGNALS:
  // The whole current text, after every typed or deleted character and every paste.
  void titleEdited(const QString& title);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QLineEdit* edit_;
  QLabel* label_;
  QLabel* hint_;
  bool composing_ = false;
  qreal textPixelSize_ = 20;
};
