#pragma once

#include <QAbstractButton>

// A round, flat icon button: 8 units of padding around its icon, a circular hover and press
// highlight. The icon is drawn, so it stays sharp at any size.
class IconButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Icon { None, BackArrow, Clear };
  static constexpr qreal defaultIconSize = 24;

  explicit IconButton(Icon icon, QWidget* parent = nullptr);
  void setIconExtent(qreal size);
  qreal iconExtent() const { return iconSize_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  Icon icon_;
  qreal iconSize_ = defaultIconSize;
};
