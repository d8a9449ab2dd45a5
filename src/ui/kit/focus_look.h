#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// When a control shows that it has the keyboard focus. As desktop toolkits do, the focus look
// follows the last input: after a key press a focused control shows its ring, after a click or a
// touch none does, so a clicked button keeps no tint while Tab always shows where focus is.
namespace focus_look {

// True when `widget` has the focus and the keyboard was used last. The first call starts
// watching the application's input.
bool shown(const QWidget* widget);
// Starts watching the application's input, so that a key pressed before the first paint counts.
void startWatching();
// Until the first click or touch the focus shows, so that a host who starts with the keyboard
// sees where it is on the first screen.
void showBeforeAnyInput();

// A ring inside `box`, dark with a light inner edge, so it shows on every fill colour.
void paintRing(QPainter& painter, const QRectF& box, qreal radius);
void paintRoundRing(QPainter& painter, const QRectF& box);

}  // namespace focus_look
