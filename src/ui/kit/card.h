#pragma once

#include <QAbstractButton>
#include <QColor>

// A raised, rounded surface with a centred text; the whole card is its tap target.
class Card : public QAbstractButton {
  Q_OBJECT
 public:
  Card(const QString& text, QColor color, qreal elevation, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  // The second click of a double click is no second tap.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor color_;
  bool secondClick_ = false;
};
