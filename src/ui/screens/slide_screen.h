#pragma once

#include "model/photo_model.h"
#include "ui/screens/play/slide_show_screen.h"

// The slide show of a user's photo set.
class SlideScreen final : public SlideShowScreen {
  Q_OBJECT
 public:
  SlideScreen(AppContext context, PhotoModelPtr photoModel);
  const PhotoModelPtr photoModel;

 protected:
  void openAllImages() override;
  void openRoulette() override;
  void goBack() override;
};
