#pragma once

#include "model/photo_model_registration.h"
#include "ui/screens/editor/set_editor_screen.h"

// The state of the registration screen: the unsaved set, and the stored sets to append it to.
class RegisterScreenState final : public SetEditorState {
  Q_OBJECT
 public:
  using SetEditorState::SetEditorState;

  PhotoModelRegistration registration;

  QString title() const override { return registration.title; }
  void setTitle(const QString& title) override { registration.title = title; }
  QStringList photoPathList() const override { return registration.photoPathList; }
  // "写真を全て削除": the unsaved set's list becomes empty at once, without a question.
  void clearPhotos();

 protected:
  void setPhotoPathList(QStringList paths) override { registration.photoPathList = std::move(paths); }
};

// Makes a new set and appends it to the stored sets.
class RegisterScreen final : public SetEditorScreen {
  Q_OBJECT
 public:
  explicit RegisterScreen(AppContext context);
  RegisterScreenState& registerState() const { return static_cast<RegisterScreenState&>(state()); }

 protected:
  void secondAction() override;
  SetChange savedChange() override;
};
