/*
 * Runs the roulette over one user's set; going back builds a new slide show of the same set.
 */
#include "ui/screens/roulette_screen.h"

#include "ui/screens/slide_screen.h"
#include "ui/kit/back_animation.h"

// The base is built before the member, so `model` is moved from only after the base and the lambda
// have used it.
RouletteScreen::RouletteScreen(AppContext context, PhotoModelPtr model)
    : RouletteView(context, PhotoSource::of(model),
                   std::make_unique<RouletteScreenState>(context, [model] { return int(model->photoPathList.size()); })),
      photoModel(std::move(model)) {}

void RouletteScreen::goBack() { backAnimation(new SlideScreen(context(), photoModel), this); }
