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
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  QColor color_;
  bool hovered_ = false;
};
