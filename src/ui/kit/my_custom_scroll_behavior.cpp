/*
 * Puts QScroller dragging on a scroll area's viewport and keeps the scrolling from overshooting
 * its ends in either direction.
 */
#include "ui/kit/my_custom_scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScroller>
#include <QScrollerProperties>

void MyCustomScrollBehavior::apply(QAbstractScrollArea* area) {
  QWidget* viewport = area->viewport();
  for (QPointingDevice::DeviceType device : dragDevices())
    QScroller::grabGesture(viewport, device == QPointingDevice::DeviceType::Mouse ? QScroller::LeftMouseButtonGesture
                                                                                   : QScroller::TouchGesture);
  // scrollerProperties() returns a copy: starting from it keeps the other metrics as they are, and
  // nothing changes until it is handed back below.
  QScrollerProperties props = QScroller::scroller(viewport)->scrollerProperties();
  // A list should stop at its ends instead of bouncing past them like a phone.
  props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  QScroller::scroller(viewport)->setScrollerProperties(props);
}
