/*
 * Gives the screen to the Navigator of `from`, or deletes it.
 */
#include "ui/kit/back_animation.h"

#include "ui/kit/navigator.h"
#include "ui/kit/screen.h"

void backAnimation(Screen* screen, QWidget* from) {
  if (Navigator* nav = Navigator::of(from)) nav->pushBackSlide(screen);
  else delete screen;
}
