#include "ui/screens/edit_screen.h"

#include <stdexcept>

#include "platform/system/detached_task.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/editor/write_out_card.h"

namespace {
const QString kDelete = QStringLiteral("セットを削除");
const QString kQuestion = QStringLiteral("セットを削除しますか？");
const QString kNo = QStringLiteral("いいえ");
const QString kYes = QStringLiteral("はい");
const QString kWriteOut = QStringLiteral("書き出す");
}  // namespace

EditScreen::EditScreen(AppContext context, PhotoModelPtr model, int index)
    : SetEditorScreen(context, std::make_unique<EditScreenState>(context, model), Metrics{100, 10, 10, 4}, kDelete,
                      theme::grey),
      photoModel(std::move(model)),
      setIndex(index),
      writeOut_(new RaisedButton(kWriteOut, theme::blue, theme::white)) {
  addActionButton(writeOut_);
  // The set as it is on screen, unsaved changes included, goes out; the store is not touched.
  connect(writeOut_, &QAbstractButton::clicked, this,
          [this] { runDetached(WriteOutCard::writeOut(this, PhotoModel(photoModel->title, photoModel->photoPathList))); });
}

void EditScreen::secondAction() {
  // The question comes with a redraw of the editor; nothing of the set changes.
  Q_EMIT editState().changed();
  showAlert();
}

void EditScreen::showAlert() {
  Navigator* nav = navigator();
  if (!nav) return;
  QColor noFill = theme::black;
  noFill.setAlphaF(0.54);
  auto* dialog = new DialogCard(kQuestion, QString(),
                                {DialogCard::Button{kNo, noFill, theme::white}, DialogCard::Button{kYes, theme::red, theme::white}});
  connect(dialog, &DialogCard::buttonPressed, this, [this, nav, dialog](int button) {
    nav->removeDialog(dialog);
    if (button != 1) return;
    // The set is deleted as stored: changes made on this screen go nowhere.
    confirm([this] { return SetChange::remove(setIndex, editState().startedAnew); });
  });
  nav->pushDialog(dialog, true);
}

SetChange EditScreen::savedChange() {
  // Once the unreadable store has been set aside, the set comes back as the new store's last.
  return SetChange::replace(setIndex, PhotoModel(photoModel->title, photoModel->photoPathList), editState().startedAnew);
}
