#pragma once

#include <QtGlobal>

class QPainter;
class QRectF;
class QWidget;

// Gives a widget that paints a rounded rectangle over its whole rect (corners of 4) the soft drop
// shadow of a raised surface at the given elevation (0 removes it).
void setElevation(QWidget* widget, qreal elevation);

// Paints the same shadow for a rounded rectangle `surface` (corners of `cornerRadius`) that is
// painted over it afterwards: what lies behind a surface paints its shadow, so the surface and
// whatever it holds repaint without blurring anything. Each elevation's shadow is blurred once
// and kept; surfaces of any size are drawn from it.
void paintSurfaceShadow(QPainter& painter, const QRectF& surface, qreal elevation, qreal cornerRadius);
