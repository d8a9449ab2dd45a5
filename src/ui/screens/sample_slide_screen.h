#pragma once

#include "ui/screens/play/slide_show_screen.h"

// The slide show of the ten sample photos.
class SampleSlideScreen final : public SlideShowScreen {
  Q_OBJECT
 public:
  explicit SampleSlideScreen(AppContext context);

 protected:
  void openAllImages() override;
  void openRoulette() override;
  void goBack() override;
};
