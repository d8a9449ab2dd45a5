#pragma once

#include <QtGlobal>

class QWidget;

// Gives a widget the soft drop shadow of a raised surface at the given elevation (0 removes it).
void setElevation(QWidget* widget, qreal elevation);
