/*
 * Runs the shared roulette view over the sample photos with a sample state; going back builds a
 * new sample slide show.
 */
#include "ui/screens/sample_roulette_screen.h"

#include "ui/screens/sample_slide_screen.h"
#include "ui/kit/back_animation.h"

SampleRouletteScreen::SampleRouletteScreen(AppContext context)
    : RouletteView(context, PhotoSource::sample(), std::make_unique<SampleRouletteScreenState>(context)) {}

void SampleRouletteScreen::goBack() { backAnimation(new SampleSlideScreen(context()), this); }
