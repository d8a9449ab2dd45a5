#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

// A raised, rounded surface with a centred line of text, cut in the middle with "…" where it does
// not fit (titles that differ only at their ends stay apart), the whole text in its tooltip; the
// whole card is its tap target.
class Card : public QAbstractButton {
  Q_OBJECT
 public:
  Card(const QString& text, QColor color, qreal elevation, QWidget* parent = nullptr);

  // The text as one line cut to `width`, kept until the width or the font changes.
  QString shownText(qreal width);
  // The line as the card draws it at its present size.
  QString shownLine() { return shownText(width() - 16); }

  // How much of a text a tooltip shows at most; the middle of a longer one is left out.
  static constexpr int maxTipLength = 2000;

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  // The second click of a double click is no second tap.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor color_;
  QString elided_;
  qreal elidedWidth_ = -1;
  QFont elidedFont_;
  bool secondClick_ = false;
};
