#include "ui/screens/register_screen.h"

#include "ui/kit/theme.h"

void RegisterScreenState::clearPhotos() {
  registration.photoPathList = QStringList();
  Q_EMIT changed();
}

RegisterScreen::RegisterScreen(AppContext context)
    : SetEditorScreen(context, std::make_unique<RegisterScreenState>(context), Metrics{80, 8, 8}, QStringLiteral("写真を全て削除"),
                      theme::red) {}

void RegisterScreen::secondAction() { registerState().clearPhotos(); }

QList<PhotoModelPtr> RegisterScreen::savedList(QList<PhotoModelPtr> stored) {
  // The new set takes the unsaved set's own list: this screen is not shown again.
  PhotoModelRegistration& unsaved = registerState().registration;
  stored.append(std::make_shared<PhotoModel>(unsaved.title, std::move(unsaved.photoPathList)));
  return stored;
}
