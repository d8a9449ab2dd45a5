/*
 * Runs the slide show of one user's set and hands that same set on to the all-images and roulette
 * screens; going back builds a new photo list.
 */
#include "ui/screens/slide_screen.h"

#include "ui/kit/navigator.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/kit/back_animation.h"

// The lambda keeps its own copy of `model` and counts the paths whenever the show loop starts, not
// once here.
SlideScreen::SlideScreen(AppContext context, PhotoModelPtr model)
    : SlideShowScreen(context, PhotoSource::of(model),
                      std::make_unique<SlideScreenState>(context, [model] { return int(model->photoPathList.size()); })),
      photoModel(std::move(model)) {}

void SlideScreen::openAllImages() { navigator()->push(new AllImagesScreen(context(), photoModel)); }

void SlideScreen::openRoulette() { navigator()->push(new RouletteScreen(context(), photoModel)); }

void SlideScreen::goBack() { backAnimation(new PhotoListScreen(context()), this); }
