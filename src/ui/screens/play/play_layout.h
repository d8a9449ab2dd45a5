#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

class HeaderRow;
class QWidget;

// The layout the slide show and the roulette share: inside an outer margin of W/100, the header
// row on top; below it a row, spaced evenly across the width, of the photo area (0.7 W by 0.8 H)
// and a column of controls, each with 8 units of margin, centred vertically.
void layoutPlayScreen(qreal W, qreal H, HeaderRow* header, QWidget* photoArea, const QList<QWidget*>& column);

// Puts the host's on-air note in the top right corner of the photo area.
void placeOnAirNote(QWidget* note, const QRect& photoArea, qreal W);

// What the photo area of the slide show and the roulette says for a set without photos.
inline const QString noPhotosNote = QStringLiteral("このセットには写真がありません");
