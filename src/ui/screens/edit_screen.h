#pragma once

#include "ui/screens/editor/set_editor_screen.h"

// The state of the editing screen. The name field and the grid change `photoModel` in place: the
// very set object that the set list beneath holds.
class EditScreenState final : public SetEditorState {
  Q_OBJECT
 public:
  EditScreenState(AppContext context, PhotoModelPtr photoModel)
      : SetEditorState(context), photoModel(std::move(photoModel)) {}

  const PhotoModelPtr photoModel;

  QString title() const override { return photoModel->title; }
  void setTitle(const QString& title) override { photoModel->title = title; }
  QStringList photoPathList() const override { return photoModel->photoPathList; }

 protected:
  void setPhotoPathList(QStringList paths) override { photoModel->photoPathList = std::move(paths); }
};

// Renames, refills or deletes the stored set at `setIndex`.
class EditScreen final : public SetEditorScreen {
  Q_OBJECT
 public:
  EditScreen(AppContext context, PhotoModelPtr photoModel, int setIndex);

  const PhotoModelPtr photoModel;
  const int setIndex;

  EditScreenState& editState() const { return static_cast<EditScreenState&>(state()); }
  RaisedButton* writeOutButton() const { return writeOut_; }
  // The delete confirmation over this screen; returns at once.
  void showAlert();

 protected:
  void secondAction() override;
  SetChange savedChange() override;

 private:

  RaisedButton* writeOut_;
};
