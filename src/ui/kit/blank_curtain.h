#pragma once

#include <QWidget>

class QKeyEvent;

// A black cover over the whole of its screen, as a presenter remote's blank button asks for:
// B or "." lays it over, and any key or click takes it away again without doing anything else.
class BlankCurtain : public QWidget {
  Q_OBJECT
 public:
  explicit BlankCurtain(QWidget* screen);

  // True when the key was taken: to lay the curtain over, or to take it away.
  bool takeKey(const QKeyEvent* event);

 Q_SIGNALS:
  // Laid over (true) or taken away (false): a TV showing the screen goes black with it.
  void laid(bool over);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
};
