/*
 * Shows the sample photos in the shared all-images view; going back builds a new sample slide
 * show.
 */
#include "ui/screens/sample_all_images_screen.h"

#include "ui/screens/sample_slide_screen.h"
#include "ui/kit/back_animation.h"

SampleAllImagesScreen::SampleAllImagesScreen(AppContext context) : AllImagesView(context, *PhotoSource::sample()) {}

void SampleAllImagesScreen::goBack() { backAnimation(new SampleSlideScreen(context()), this); }
