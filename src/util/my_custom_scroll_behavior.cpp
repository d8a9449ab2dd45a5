/*
 * Lets a scroll area's content be dragged by attaching Qt's kinetic scroller to its viewport, with
 * overshoot switched off on both axes.
 */
#include "util/my_custom_scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScroller>
#include <QScrollerProperties>

void MyCustomScrollBehavior::apply(QAbstractScrollArea* area) {
  QWidget* viewport = area->viewport();
  QScroller::grabGesture(viewport, QScroller::TouchGesture);
  QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
  QScrollerProperties props = QScroller::scroller(viewport)->scrollerProperties();
  // A list should stop at its ends instead of bouncing past them like a phone.
  props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  // scrollerProperties() returned a copy, so the two policies take effect only once that copy is
  // set back on the scroller.
  QScroller::scroller(viewport)->setScrollerProperties(props);
}
