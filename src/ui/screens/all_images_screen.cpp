#include "ui/screens/all_images_screen.h"

#include "ui/screens/slide_screen.h"
#include "util/back_animation.h"

AllImagesScreen::AllImagesScreen(PhotoModelPtr model)
    : AllImagesView(*PhotoSource::of(model)), photoModel(std::move(model)) {}

void AllImagesScreen::goBack() { backAnimation(new SlideScreen(photoModel), this); }
