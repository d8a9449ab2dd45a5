#pragma once

#include "model/photo_model.h"
#include "ui/screens/play/roulette_view.h"

// The roulette over a user's photo set.
class RouletteScreen final : public RouletteView {
  Q_OBJECT
 public:
  RouletteScreen(AppContext context, PhotoModelPtr photoModel);
  const PhotoModelPtr photoModel;

 protected:
  void goBack() override;
};
