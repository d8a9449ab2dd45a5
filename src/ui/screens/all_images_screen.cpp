/*
 * Going back opens a new SlideScreen on the same photo model that the base view takes its photos
 * from.
 */
#include "ui/screens/all_images_screen.h"

#include "ui/screens/slide_screen.h"
#include "ui/kit/back_animation.h"

AllImagesScreen::AllImagesScreen(AppContext context, PhotoModelPtr model)
    : AllImagesView(context, *PhotoSource::of(model)), photoModel(std::move(model)) {}

void AllImagesScreen::goBack() { backAnimation(new SlideScreen(context(), photoModel), this); }
