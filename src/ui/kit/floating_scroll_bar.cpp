#include "ui/kit/floating_scroll_bar.h"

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
    setVisible(max > min);
  });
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
  syncSteps();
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
  const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  setGeometry(area.right() + 1 - width, area.top(), width, area.height());
  raise();
}
