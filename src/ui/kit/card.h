#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

// A raised, rounded surface with a centred line of text, cut with "…" where it does not fit; the
// whole card is its tap target.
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
  // The text as one line cut to `width`, kept until the width or the font changes.
  QString shownText(qreal width);

  QColor color_;
  QString elided_;
  qreal elidedWidth_ = -1;
  QFont elidedFont_;
  bool secondClick_ = false;
};
