/*
 * Lays a black child widget over its parent, follows the parent's size through an event filter,
 * and emits laid at each change.
 */
#include "ui/kit/blank_curtain.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

BlankCurtain::BlankCurtain(QWidget* screen) : QWidget(screen) {
  hide();
  screen->installEventFilter(this);
}

bool BlankCurtain::takeKey(const QKeyEvent* event) {
  // Tested before the key itself, so a second B lifts the curtain. Shift is not among the
  // modifiers refused below, so Shift+B lays it too.
  if (isVisible()) {
    hide();
    Q_EMIT laid(false);
    return true;
  }
  const bool blankKey = event->key() == Qt::Key_B || event->key() == Qt::Key_Period;
  if (!blankKey || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
  setGeometry(parentWidget()->rect());
  show();
  raise();
  Q_EMIT laid(true);
  return true;
}

bool BlankCurtain::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

void BlankCurtain::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

void BlankCurtain::mousePressEvent(QMouseEvent* event) {
  hide();
  Q_EMIT laid(false);
  event->accept();
}
