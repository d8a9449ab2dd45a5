#include "ui/kit/card.h"

#include <QFontMetricsF>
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
  // The whole text, wrapped (a tooltip wraps only rich text), for a title cut on the card.
  if (!text.isEmpty()) {
    const QString tip = text.size() <= maxTipLength
                            ? text
                            : text.left(maxTipLength / 2) + QStringLiteral(" … ") + text.right(maxTipLength / 2);
    setToolTip(QStringLiteral("<p>") + tip.toHtmlEscaped() + QStringLiteral("</p>"));
  }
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
  const QRectF textArea = r.adjusted(8, 0, -8, 0);
  p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, shownText(textArea.width()));
}

QString Card::shownText(qreal width) {
  if (width == elidedWidth_ && font() == elidedFont_) return elided_;
  const QFontMetricsF fm(font());
  // Only as much of a very long title as could ever fit is measured: a title of a million
  // characters would otherwise be laid out whole on every paint.
  const qreal narrowest = qMax<qreal>(1, fm.horizontalAdvance(QLatin1Char('.')));
  const qsizetype cap = qsizetype(width / narrowest) + 8;
  const QString& all = text();
  // Its start and its end: the middle goes, so titles that differ only at the end stay apart.
  QString line = all.size() <= 2 * cap ? all : all.left(cap) + QStringLiteral("…") + all.right(cap);
  for (QChar& c : line)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  elided_ = fm.elidedText(line, Qt::ElideMiddle, width);
  elidedWidth_ = width;
  elidedFont_ = font();
  return elided_;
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
