#pragma once

class QWidget;
class Screen;

// Opens `screen`, made by the caller for this one move, on top of the stack that holds `from`,
// sliding in from the left over 300 ms; returns at once and removes nothing.
void backAnimation(Screen* screen, QWidget* from);
