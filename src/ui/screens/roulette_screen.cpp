#include "ui/screens/roulette_screen.h"

#include "ui/screens/slide_screen.h"
#include "util/back_animation.h"

RouletteScreen::RouletteScreen(PhotoModelPtr model)
    : RouletteView(PhotoSource::of(model),
                   std::make_unique<RouletteScreenState>([model] { return int(model->photoPathList.size()); })),
      photoModel(std::move(model)) {}

void RouletteScreen::goBack() { backAnimation(new SlideScreen(photoModel), this); }
