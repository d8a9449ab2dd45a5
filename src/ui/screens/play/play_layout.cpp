#include "ui/screens/play/play_layout.h"

#include <QWidget>

#include "ui/kit/header_row.h"

void layoutPlayScreen(qreal W, qreal H, HeaderRow* header, QWidget* photoArea, const QList<QWidget*>& column) {
  constexpr qreal itemMargin = 8;
  const qreal margin = W / 100;
  header->setGeometry(QRectF(margin, margin, W - 2 * margin, header->height()).toRect());

  const qreal rowTop = margin + header->height();
  const qreal rowHeight = H - margin - rowTop;
  const QSizeF photo(W * 0.7, H * 0.8);
  qreal columnWidth = 0;
  qreal columnHeight = 0;
  for (QWidget* item : column) {
    columnWidth = qMax<qreal>(columnWidth, item->width() + 2 * itemMargin);
    columnHeight += item->height() + 2 * itemMargin;
  }
  const qreal gap = (W - 2 * margin - photo.width() - columnWidth) / 3;

  photoArea->setGeometry(
      QRectF(QPointF(margin + gap, rowTop + (rowHeight - photo.height()) / 2), photo).toRect());
  const qreal columnLeft = margin + 2 * gap + photo.width();
  qreal y = rowTop + (rowHeight - columnHeight) / 2;
  for (QWidget* item : column) {
    const qreal x = columnLeft + (columnWidth - item->width()) / 2;
    item->move(QPointF(x, y + itemMargin).toPoint());
    y += item->height() + 2 * itemMargin;
  }
}

void placeOnAirNote(QWidget* note, const QRect& photoArea, qreal W) {
  const int margin = qRound(W / 100);
  note->move(photoArea.right() + 1 - note->width() - margin, photoArea.top() + margin);
  note->raise();
}
