#include "ui/kit/elevation.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

void setElevation(QWidget* widget, qreal elevation) {
  if (elevation <= 0) {
    widget->setGraphicsEffect(nullptr);
    return;
  }
  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
  if (!shadow) {
    shadow = new QGraphicsDropShadowEffect(widget);
    widget->setGraphicsEffect(shadow);
  }
  shadow->setBlurRadius(elevation * 2.5);
  shadow->setOffset(0, elevation * 0.6);
  shadow->setColor(QColor(0, 0, 0, 90));
}
