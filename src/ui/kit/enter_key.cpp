/*
 * Clicks a button on a plain Enter or Return, swallowing repeats.
 */
#include "ui/kit/enter_key.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace enter_key {

bool press(QAbstractButton* button, const QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  // The keypad's Enter carries KeypadModifier, so that one modifier is let through.
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  if (!event->isAutoRepeat() && button->isEnabled()) button->click();
  return true;
}

}  // namespace enter_key
