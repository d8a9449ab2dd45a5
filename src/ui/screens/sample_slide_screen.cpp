#include "ui/screens/sample_slide_screen.h"

#include "ui/kit/navigator.h"
#include "ui/screens/home_screen.h"
#include "util/back_animation.h"

SampleSlideScreen::SampleSlideScreen()
    : SlideShowScreen(PhotoSource::sample(), std::make_unique<SampleSlideScreenState>()) {}

void SampleSlideScreen::openAllImages() { navigator()->pushNamed(QStringLiteral("sample_all_screen")); }

void SampleSlideScreen::openRoulette() { navigator()->pushNamed(QStringLiteral("sample_roulette_screen")); }

void SampleSlideScreen::goBack() { backAnimation(new HomeScreen, this); }
