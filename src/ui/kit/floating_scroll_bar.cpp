/*
 * Keeps a second vertical bar in step with a scroll area's own one. Ranges are set on the area's
 * bar and reach this one through rangeChanged, which also shows or hides it; values travel both
 * ways. fitContent picks the layout width first, then hands the height at that width to
 * setContentHeight. A resize of the area only moves the bar; it does not fit the content again.
 */
#include "ui/kit/floating_scroll_bar.h"

#include <cmath>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QStyle>

#include <algorithm>

FloatingScrollBar::FloatingScrollBar(QAbstractScrollArea* area) : QScrollBar(Qt::Vertical, area), area_(area) {
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hide();
  QScrollBar* bar = area->verticalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, [this](int min, int max) {
    setRange(min, max);
    syncSteps();
    setVisible(max > min && !keptHidden_);
  });
  // The two connections cannot chase each other: setValue with the present value emits nothing.
  connect(bar, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
  connect(this, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
  area->installEventFilter(this);
  place();
}

void FloatingScrollBar::setContentHeight(int contentHeight, int singleStep) {
  QScrollBar* bar = area_->verticalScrollBar();
  const int viewportHeight = area_->viewport()->height();
  bar->setPageStep(viewportHeight);
  bar->setSingleStep(std::max(1, singleStep));
  bar->setRange(0, std::max(0, contentHeight - viewportHeight));
  // An unchanged range emits no rangeChanged, so the steps are copied here as well.
  syncSteps();
}

int FloatingScrollBar::fitContent(const std::function<int(int)>& heightFor, const std::function<int(int)>& stepFor) {
  const int whole = area_->viewport()->width();
  // Decided at the whole width, so a content that only fits once narrowed never flips back and
  // forth between the two widths.
  const int width = heightFor(whole) > area_->viewport()->height() ? std::max(0, whole - extent()) : whole;
  contentWidth_ = width;
  setContentHeight(heightFor(width), stepFor(width));
  return width;
}

int FloatingScrollBar::contentWidth() const { return contentWidth_ >= 0 ? contentWidth_ : area_->viewport()->width(); }

int FloatingScrollBar::extent() const { return keptHidden_ ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

void FloatingScrollBar::keepHidden() {
  // hide() alone would last only until the next range change with something to scroll.
  keptHidden_ = true;
  hide();
}

void FloatingScrollBar::syncSteps() {
  const QScrollBar* bar = area_->verticalScrollBar();
  setPageStep(bar->pageStep());
  setSingleStep(bar->singleStep());
}

bool FloatingScrollBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_ && event->type() == QEvent::Resize) place();
  return QScrollBar::eventFilter(watched, event);
}

void FloatingScrollBar::place() {
  const QRect area = area_->contentsRect();
  const int width = extent();
  // QRect::right() is the last column inside: from 0, 300 wide, with a bar of 12, x is 299 + 1 -
  // 12 = 288.
  setGeometry(area.right() + 1 - width, area.top(), width, area.height());
  raise();
}

void FloatingScrollBar::fitSquareCells(qsizetype count, int columns) {
  // Rounded up for a part-filled last row: 10 cells in 4 columns take 13 / 4 = 3 rows. At width
  // 402 they are 301.5 high, so 302, with a step of 25.
  const qsizetype rows = (count + columns - 1) / columns;
  fitContent([rows, columns](int width) { return int(std::ceil(rows * (width / qreal(columns)))); },
             [columns](int width) { return int(width / qreal(columns) / 4); });
}
