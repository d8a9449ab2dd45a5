#include "ui/screens/sample_roulette_screen.h"

#include "ui/screens/sample_slide_screen.h"
#include "util/back_animation.h"

SampleRouletteScreen::SampleRouletteScreen()
    : RouletteView(PhotoSource::sample(), std::make_unique<SampleRouletteScreenState>()) {}

void SampleRouletteScreen::goBack() { backAnimation(new SampleSlideScreen, this); }
