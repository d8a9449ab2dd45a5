#include "ui/kit/screen.h"

#include <utility>

#include "ui/kit/navigator.h"

Screen::Screen(QColor background, QWidget* parent) : QWidget(parent) {
  // Screens are opaque pages: the one beneath must never show through.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, background);
  setPalette(pal);
}

void Screen::rebuild() { build(width(), height()); }

void Screen::cover() {
  if (std::exchange(covered_, true)) return;
  release();
}

Navigator* Screen::navigator() const { return Navigator::of(this); }
