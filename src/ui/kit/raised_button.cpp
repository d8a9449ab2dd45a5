/*
 * Paints a raised button whose shadow and overlay follow its enabled, pressed and hovered state.
 * The handlers that see such a change go through updateElevation(), which sets the shadow and asks
 * for a repaint; paintEvent() then reads the same state. Separately, the button can be disabled
 * for a while and get the keyboard focus back afterwards.
 */
#include "ui/kit/raised_button.h"

#include <QEnterEvent>
#include <QPainter>

#include "ui/kit/elevation.h"
#include "ui/kit/enter_key.h"
#include "ui/kit/focus_look.h"
#include "ui/kit/theme.h"

RaisedButton::RaisedButton(const QString& label, QColor fill, QColor labelColor, QWidget* parent)
    : QAbstractButton(parent), fill_(fill), labelColor_(labelColor) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Both signals come after the down state has changed, so isDown() already gives the new value.
  connect(this, &QAbstractButton::pressed, this, &RaisedButton::updateElevation);
  connect(this, &QAbstractButton::released, this, &RaisedButton::updateElevation);
  updateElevation();
}

void RaisedButton::setColors(QColor fill, QColor labelColor) {
  if (fill == fill_ && labelColor == labelColor_) return;
  fill_ = fill;
  labelColor_ = labelColor;
  update();
}

void RaisedButton::setMetrics(QSizeF box, qreal labelPixelSize, bool heavy) {
  setFixedSize(box.toSize());
  setFont(theme::font(labelPixelSize, heavy));
}

void RaisedButton::setEnabledKeepingFocus(bool enabled, QWidget* waitOn) {
  // A second call to disable must stop here: the button no longer has the focus then, and going on
  // would forget where the focus went.
  if (enabled == isEnabled()) return;
  if (!enabled) {
    const bool focused = window()->focusWidget() == this;
    // Done before disabling, because Qt moves the focus off a widget that becomes disabled, to one
    // of its own choosing.
    if (focused && waitOn) waitOn->setFocus(Qt::OtherFocusReason);
    setEnabled(false);
    // Read after disabling, so it holds the widget that really got the focus, whether waitOn or
    // Qt's choice.
    focusHandedTo_ = focused ? window()->focusWidget() : nullptr;
    return;
  }
  setEnabled(true);
  // The focus comes back only if it is still where it was left; a user who has moved on meanwhile
  // is not pulled back.
  if (focusHandedTo_ && window()->focusWidget() == focusHandedTo_) setFocus(Qt::OtherFocusReason);
  focusHandedTo_ = nullptr;
}

void RaisedButton::changeEvent(QEvent* e) {
  // Catches plain setEnabled() calls and a parent being disabled too.
  if (e->type() == QEvent::EnabledChange) updateElevation();
  QAbstractButton::changeEvent(e);
}

void RaisedButton::keyPressEvent(QKeyEvent* e) {
  if (!enter_key::press(this, e)) QAbstractButton::keyPressEvent(e);
}

void RaisedButton::enterEvent(QEnterEvent* e) {
  hovered_ = true;
  updateElevation();
  QAbstractButton::enterEvent(e);
}

void RaisedButton::leaveEvent(QEvent* e) {
  hovered_ = false;
  updateElevation();
  QAbstractButton::leaveEvent(e);
}

void RaisedButton::updateElevation() {
  // The first match wins: a disabled button lies flat even under the mouse, and a pressed one gets
  // 8 rather than the hover's 4.
  setElevation(this, !isEnabled() ? 0 : isDown() ? 8 : hovered_ ? 4 : 2);
  update();
}

void RaisedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  // Low buttons get smaller corners: a height of 12 gives 3, and from 16 up it stays 4.
  const qreal radius = qMin<qreal>(4.0, box.height() / 4);
  p.setPen(Qt::NoPen);
  p.setBrush(isEnabled() ? fill_ : theme::disabledFill);
  p.drawRoundedRect(box, radius, radius);
  const bool focusShown = isEnabled() && focus_look::shown(this);
  if (isEnabled() && (hovered_ || isDown() || focusShown)) {
    // A light fill darkens and a dark one lightens, so the feedback shows on every colour.
    QColor overlay = fill_.lightnessF() > 0.75 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    overlay.setAlphaF(isDown() ? 0.24 : 0.10);
    p.setBrush(overlay);
    p.drawRoundedRect(box, radius, radius);
  }
  if (focusShown) focus_look::paintRing(p, box, radius);
  p.setPen(isEnabled() ? labelColor_ : theme::disabledText);
  p.setFont(font());
  p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text());
}
