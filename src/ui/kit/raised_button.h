#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

// A filled button with a shadow, hover and pressed looks, and a greyed disabled look.
class RaisedButton : public QAbstractButton {
  Q_OBJECT
 public:
  RaisedButton(const QString& label, QColor fill, QColor labelColor, QWidget* parent = nullptr);

  void setColors(QColor fill, QColor labelColor);
  QColor fill() const { return fill_; }
  QColor labelColor() const { return labelColor_; }
  // Box size and label size, recomputed by the screen at every build.
  void setMetrics(QSizeF box, qreal labelPixelSize, bool heavy);
  // Disabling a focused button hands the focus on to the next control, or to `waitOn` where it is
  // given; enabling it again takes the focus back if it is still there, so the keyboard stays on
  // the button the host was using.
  void setEnabledKeepingFocus(bool enabled, QWidget* waitOn = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  void updateElevation();
  QColor fill_;
  QColor labelColor_;
  bool hovered_ = false;
  QPointer<QWidget> focusHandedTo_;
};
