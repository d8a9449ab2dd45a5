#include "ui/kit/card.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

#include "ui/kit/elevation.h"
#include "ui/kit/enter_key.h"
#include "ui/kit/focus_look.h"
#include "ui/kit/theme.h"

Card::Card(const QString& text, QColor color, qreal elevation, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);  // repaints on entering and leaving, for the hover look
  setElevation(this, elevation);
}

void Card::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawRoundedRect(r, 4, 4);
  if (underMouse() || isDown()) {
    p.setBrush(QColor(0, 0, 0, isDown() ? 0x1F : 0x0A));
    p.drawRoundedRect(r, 4, 4);
  }
  if (focus_look::shown(this)) focus_look::paintRing(p, r, 4);
  p.setPen(theme::text);
  p.setFont(font());
  p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
}

void Card::keyPressEvent(QKeyEvent* e) {
  if (!enter_key::press(this, e)) QAbstractButton::keyPressEvent(e);
}

void Card::mouseDoubleClickEvent(QMouseEvent* event) {
  secondClick_ = true;
  event->accept();
}

void Card::mouseReleaseEvent(QMouseEvent* event) {
  if (std::exchange(secondClick_, false)) {
    setDown(false);
    event->accept();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}
