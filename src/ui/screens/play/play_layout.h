#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QtGlobal>

class QWidget;

// The layout the slide show and the roulette share in the area below the header row: a row,
// spaced evenly across it, of the photo area (0.7 W by 0.8 H) and a column of controls, each with
// 8 units of margin, centred vertically.
void layoutPlayScreen(const QRectF& below, qreal W, qreal H, QWidget* photoArea, const QList<QWidget*>& column);

// What the photo area of the slide show and the roulette says for a set without photos.
inline const QString noPhotosNote = QStringLiteral("このセットには写真がありません");
