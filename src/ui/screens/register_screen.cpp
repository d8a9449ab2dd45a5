/*
 * Edits a set that is not stored yet: the base editor works on the state's registration, the
 * second button empties its photo list, and saving turns its title and paths into an addition.
 */
#include "ui/screens/register_screen.h"

#include "ui/kit/theme.h"

void RegisterScreenState::clearPhotos() {
  // Only the paths go; the title typed so far stays.
  registration.photoPathList = QStringList();
  Q_EMIT changed();
}

RegisterScreen::RegisterScreen(AppContext context)
    : SetEditorScreen(context, std::make_unique<RegisterScreenState>(context), Metrics{80, 8, 8}, QStringLiteral("写真を全て削除"),
                      theme::red) {}

void RegisterScreen::secondAction() { registerState().clearPhotos(); }

SetChange RegisterScreen::savedChange() {
  const PhotoModelRegistration& unsaved = registerState().registration;
  return SetChange::add(PhotoModel(unsaved.title, unsaved.photoPathList));
}
