#include "ui/kit/icon_button.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/enter_key.h"
#include "ui/kit/focus_look.h"
#include "ui/kit/theme.h"

IconButton::IconButton(Icon icon, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);  // repaints on entering and leaving, for the hover look
  setIconExtent(defaultIconSize);
}

void IconButton::setIconExtent(qreal size) {
  iconSize_ = size;
  const int side = qCeil(size + 16);
  setFixedSize(side, side);
  update();
}

void IconButton::keyPressEvent(QKeyEvent* e) {
  if (!enter_key::press(this, e)) QAbstractButton::keyPressEvent(e);
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, isDown() ? 0x1F : 0x0A));
    p.drawEllipse(r);
  }
  if (focus_look::shown(this)) focus_look::paintRoundRing(p, r);
  if (icon_ == Icon::None) return;
  const qreal s = iconSize_;
  const QPointF c = r.center();
  QPainterPath path;
  if (icon_ == Icon::Clear) {
    // A cross of two diagonal strokes filling the middle of the icon square.
    const qreal half = s * 0.29;
    path.moveTo(c.x() - half, c.y() - half);
    path.lineTo(c.x() + half, c.y() + half);
    path.moveTo(c.x() + half, c.y() - half);
    path.lineTo(c.x() - half, c.y() + half);
  } else {
    // An arrow pointing left: a shaft and two head strokes, in proportion to the icon size.
    const qreal half = s * 0.33;
    path.moveTo(c.x() + half, c.y());
    path.lineTo(c.x() - half, c.y());
    path.moveTo(c.x() - half + s * 0.29, c.y() - s * 0.29);
    path.lineTo(c.x() - half, c.y());
    path.lineTo(c.x() - half + s * 0.29, c.y() + s * 0.29);
  }
  QPen pen(icon_ == Icon::Clear ? theme::black : theme::text, s * 0.085, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}
