#include "ui/widgets/photo_list.h"

#include <QPushButton>

#include <stdexcept>

#include "platform/debug_console.h"
#include "platform/file_existence.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/navigator.h"
#include "ui/screens/slide_screen.h"
#include "util/detached_task.h"

namespace {
const QString kExists = QStringLiteral("は存在します");
const QString kMissing = QStringLiteral("が存在しません");
const QString kMissingText = QStringLiteral(
    "写真名が変更、もしくは元のフォルダから移動しています。\n「セットを作成・編集」で編集してください。");
const QString kBack = QStringLiteral("戻る");
}  // namespace

// Each tap runs its own check; the list stays usable while the checks run.
PhotoList::PhotoList(QWidget* parent)
    : SetList([this](PhotoModelPtr photoModel, int) { runDetached(choose(this, std::move(photoModel))); }, parent) {}

QCoro::Task<bool> PhotoList::checkMissingPath(PhotoModelPtr photoModel) {
  bool missing = false;
  // A copy of the paths, so the check reads the set as it was when the tap came. All of them go to
  // the worker at once: a hand-over per path costs more than the tests themselves.
  const QStringList paths = photoModel->photoPathList;
  QCoro::Task<ExistenceAnswers> asking = filesExistAsync(paths);
  const ExistenceAnswers answers = co_await std::move(asking);
  QStringList lines;
  lines.reserve(answers.exists.size());
  for (qsizetype i = 0; i < answers.exists.size(); ++i) {
    lines.append(paths[i] + (answers.exists[i] ? kExists : kMissing));
    if (!answers.exists[i]) missing = true;
  }
  debug_console::printAll(lines);
  if (!answers.error.isEmpty()) throw std::runtime_error(answers.error.toStdString());
  co_return missing;
}

void PhotoList::alertMissingPath(QWidget* from) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return;
  auto* dialog = new DialogCard(kMissingText, {kBack});
  // The dialog lives inside the navigator, so the navigator outlives every press of its button.
  connect(dialog, &DialogCard::buttonPressed, dialog, [nav, dialog] { nav->removeDialog(dialog); });
  nav->pushDialog(dialog, /*dismissOnOutsideClick=*/false);
}

QCoro::Task<> PhotoList::choose(QPointer<PhotoList> self, PhotoModelPtr photoModel) {
  QCoro::Task<bool> checking = checkMissingPath(photoModel);
  const bool missing = co_await std::move(checking);
  // The chooser may have gone while the files were tested; then there is nowhere to act.
  if (!self) co_return;
  // Nor is there once the host has left it: a slide show or a dialog must not open over the
  // screen that took its place.
  Navigator* nav = Navigator::of(self);
  if (!nav || !nav->topScreen() || !nav->topScreen()->isAncestorOf(self)) {
    debug_console::print(QStringLiteral("The check of \"%1\" ended after its set chooser was left; its result is dropped.")
                             .arg(photoModel->title));
    co_return;
  }
  if (missing) {
    alertMissingPath(self);
    co_return;
  }
  nav->push(new SlideScreen(std::move(photoModel)));
}
