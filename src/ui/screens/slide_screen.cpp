#include "ui/screens/slide_screen.h"

#include "ui/kit/navigator.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/roulette_screen.h"

SlideScreen::SlideScreen(PhotoModelPtr model)
    : SlideShowScreen(PhotoSource::of(model),
                      std::make_unique<SlideScreenState>([model] { return int(model->photoPathList.size()); })),
      photoModel(std::move(model)) {}

void SlideScreen::openAllImages() { navigator()->push(new AllImagesScreen(photoModel)); }

void SlideScreen::openRoulette() { navigator()->push(new RouletteScreen(photoModel)); }

// The set chooser comes with its own screen; until then the back arrow only ends the show.
void SlideScreen::goBack() {}
