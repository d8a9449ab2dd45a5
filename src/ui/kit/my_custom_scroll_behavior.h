#pragma once

#include <QList>
#include <QPointingDevice>

class QAbstractScrollArea;

// The app's one scroll behaviour: lists and grids can be dragged with a finger and with the
// mouse; the mouse wheel scrolls as usual.
class MyCustomScrollBehavior {
 public:
  static QList<QPointingDevice::DeviceType> dragDevices() {
    return {QPointingDevice::DeviceType::TouchScreen, QPointingDevice::DeviceType::Mouse};
  }
  static void apply(QAbstractScrollArea* area);
};
