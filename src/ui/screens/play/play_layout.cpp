/*
 * Places the photo area and the control column by arithmetic on the items' current sizes, so
 * callers must size each item before the call.
 */
#include "ui/screens/play/play_layout.h"

#include <QWidget>

void layoutPlayScreen(const QRectF& below, qreal W, qreal H, QWidget* photoArea, const QList<QWidget*>& column) {
  constexpr qreal itemMargin = 8;
  const QSizeF photo(W * 0.7, H * 0.8);
  qreal columnWidth = 0;
  qreal columnHeight = 0;
  for (QWidget* item : column) {
    columnWidth = qMax<qreal>(columnWidth, item->width() + 2 * itemMargin);
    columnHeight += item->height() + 2 * itemMargin;
  }
  // One gap each goes left of, between and right of the two blocks: W 1000, below 980 wide and
  // buttons of 200 give (980 - 700 - 216) / 3, about 21.
  const qreal gap = (below.width() - photo.width() - columnWidth) / 3;

  photoArea->setGeometry(
      QRectF(QPointF(below.left() + gap, below.top() + (below.height() - photo.height()) / 2), photo).toRect());
  const qreal columnLeft = below.left() + 2 * gap + photo.width();
  qreal y = below.top() + (below.height() - columnHeight) / 2;
  for (QWidget* item : column) {
    const qreal x = columnLeft + (columnWidth - item->width()) / 2;
    item->move(QPointF(x, y + itemMargin).toPoint());
    y += item->height() + 2 * itemMargin;
  }
}
