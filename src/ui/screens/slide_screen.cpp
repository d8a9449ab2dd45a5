#include "ui/screens/slide_screen.h"

#include "ui/kit/navigator.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/roulette_screen.h"
#include "util/back_animation.h"

SlideScreen::SlideScreen(PhotoModelPtr model)
    : SlideShowScreen(PhotoSource::of(model),
                      std::make_unique<SlideScreenState>([model] { return int(model->photoPathList.size()); })),
      photoModel(std::move(model)) {}

void SlideScreen::openAllImages() { navigator()->push(new AllImagesScreen(photoModel)); }

void SlideScreen::openRoulette() { navigator()->push(new RouletteScreen(photoModel)); }

void SlideScreen::goBack() { backAnimation(new PhotoListScreen, this); }
