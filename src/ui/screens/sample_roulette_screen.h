#pragma once

#include "ui/screens/play/roulette_view.h"

// The roulette over the ten sample photos.
class SampleRouletteScreen final : public RouletteView {
  Q_OBJECT
 public:
  explicit SampleRouletteScreen(AppContext context);

 protected:
  void goBack() override;
};
