#include "ui/kit/screen.h"

#include <utility>

#include "ui/kit/navigator.h"
#include "ui/kit/photo_view.h"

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
  // A photo on show is a full-screen picture outside the loader's cache budget once the cache
  // moves on; a hundred covered play screens would hold a hundred of them.
  for (PhotoView* view : findChildren<PhotoView*>()) view->dropImage();
}

Navigator* Screen::navigator() const { return Navigator::of(this); }
