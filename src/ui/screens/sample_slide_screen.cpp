/*
 * Runs the slide show of the sample photos. The all-images and roulette screens are pushed by
 * route name, with no photo set handed over, while going back builds a new home screen.
 */
#include "ui/screens/sample_slide_screen.h"

#include "ui/kit/navigator.h"
#include "ui/screens/home_screen.h"
#include "ui/kit/back_animation.h"

SampleSlideScreen::SampleSlideScreen(AppContext context)
    : SlideShowScreen(context, PhotoSource::sample(), std::make_unique<SampleSlideScreenState>(context)) {}

void SampleSlideScreen::openAllImages() { navigator()->pushNamed(QStringLiteral("sample_all_screen")); }

void SampleSlideScreen::openRoulette() { navigator()->pushNamed(QStringLiteral("sample_roulette_screen")); }

void SampleSlideScreen::goBack() { backAnimation(new HomeScreen(context()), this); }
