/*
 * Keeps a floating bar and the area's own hidden bar in step through their signals; geometry and
 * steps are copied only when place() runs.
 */
#include "ui/kit/overlay_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QStyle>

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area) : QScrollBar(Qt::Vertical, area), area_(area) {
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hide();
  QScrollBar* bar = area->verticalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, [this](int min, int max) {
    setRange(min, max);
    setVisible(max > min);
  });
  // These two connections do not loop, because setValue() with the value a bar already has emits
  // nothing.
  connect(bar, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
  connect(this, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
}

void OverlayScrollBar::place() {
  const QRect area = area_->viewport()->geometry();
  const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // right() is the last column inside: for 300 columns from 0 it is 299, so a bar 16 wide starts
  // at 284.
  setGeometry(area.right() + 1 - barWidth, area.top(), barWidth, area.height());
  const QScrollBar* bar = area_->verticalScrollBar();
  setPageStep(bar->pageStep());
  setSingleStep(bar->singleStep());
  raise();
}
