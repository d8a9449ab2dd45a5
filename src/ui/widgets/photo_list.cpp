#include "ui/widgets/photo_list.h"

#include <QPushButton>

#include <algorithm>
#include <stdexcept>

#include "platform/files/file_existence.h"
#include "platform/images/image_files.h"
#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/navigator.h"

namespace {
const QString kExists = QStringLiteral("は存在します");
const QString kMissing = QStringLiteral("が存在しません");
const QString kMissingText = QStringLiteral(
    "写真名が変更、もしくは元のフォルダから移動しています。\n「セットを作成・編集」で編集してください。");
const QString kBack = QStringLiteral("戻る");
const QString kEdit = QStringLiteral("編集する");
constexpr qsizetype kNamesShown = 5;
}  // namespace

// Each tap runs its own check; the list stays usable while the checks run.
PhotoList::PhotoList(AppContext context, Opens opens, QWidget* parent)
    : SetList(context.sets(), [this](PhotoModelPtr photoModel, int setIndex) { runDetached(choose(this, std::move(photoModel), setIndex)); },
              parent),
      context_(context),
      opens_(std::move(opens)) {}

QCoro::Task<bool> PhotoList::checkMissingPath(PhotoModelPtr photoModel) const {
  QCoro::Task<QStringList> checking = missingPaths(std::move(photoModel));
  const QStringList missing = co_await std::move(checking);
  co_return !missing.isEmpty();
}

QCoro::Task<QStringList> PhotoList::missingPaths(PhotoModelPtr photoModel) const {
  QStringList missing;
  // A copy of the paths, so the check reads the set as it was when the tap came. All of them go to
  // the worker at once: a hand-over per path costs more than the tests themselves.
  const QStringList paths = photoModel->photoPathList;
  QCoro::Task<ExistenceAnswers> asking = filesExistAsync(context_.existence(), paths);
  const ExistenceAnswers answers = co_await std::move(asking);
  QStringList lines;
  lines.reserve(answers.exists.size());
  for (qsizetype i = 0; i < answers.exists.size(); ++i) {
    lines.append(paths[i] + (answers.exists[i] ? kExists : kMissing));
    if (!answers.exists[i]) missing.append(paths[i]);
  }
  debug_console::printAll(lines);
  if (!answers.error.isEmpty()) throw std::runtime_error(answers.error.toStdString());
  co_return missing;
}

QString PhotoList::missingNames(const QStringList& missing) {
  QStringList names;
  for (const QString& path : missing.mid(0, kNamesShown)) names.append(image_files::fileNameOf(path));
  if (missing.size() > kNamesShown) names.append(QStringLiteral("ほか %1 枚").arg(missing.size() - kNamesShown));
  return names.join(u'\n');
}

void PhotoList::alertMissingPath(QWidget* from, PhotoModelPtr photoModel, int setIndex, const QStringList& missing) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return;
  auto* dialog = new DialogCard(kMissingText, missingNames(missing), {{kBack}, {kEdit}});
  // The dialog lives inside the navigator, so the navigator outlives every press of its buttons.
  connect(dialog, &DialogCard::buttonPressed, dialog, [nav, dialog, editor = opens_.editor, photoModel, setIndex](int button) {
    nav->removeDialog(dialog);
    // As a tap on the set's card in the set list would.
    if (button == 1) nav->push(editor(photoModel, setIndex));
  });
  nav->pushDialog(dialog, /*dismissOnOutsideClick=*/false);
}

QCoro::Task<> PhotoList::choose(QPointer<PhotoList> self, PhotoModelPtr photoModel, int setIndex) {
  QCoro::Task<QStringList> checking = self->missingPaths(photoModel);
  const QStringList missing = co_await std::move(checking);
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
  if (!missing.isEmpty()) {
    self->alertMissingPath(self, std::move(photoModel), setIndex, missing);
    co_return;
  }
  nav->push(self->opens_.slideShow(std::move(photoModel)));
}
