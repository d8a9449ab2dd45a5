#include "ui/screens/editor/set_editor_screen.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "platform/files/file_existence.h"
#include "platform/images/image_files.h"
#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"
#include "platform/system/file_dialog.h"
#include "sets/host_sets.h"
#include "sets/store_messages.h"
#include "ui/kit/back_animation.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/message_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/widgets/dropped_images.h"
#include "ui/widgets/editor_notice.h"
#include "ui/widgets/name_field.h"
#include "ui/widgets/edit_grid.h"

namespace {
const QString kTitle = QStringLiteral("写真の追加・削除");
const QString kAdd = QStringLiteral("写真を追加");
const QString kRegister = QStringLiteral("登録");
const QString kNotLoaded = QStringLiteral("保存されたセットを読み込めないため、保存しませんでした。");
const QString kNotSaved = QStringLiteral("セットを保存できませんでした。");
const QString kSetAsideSaved = QStringLiteral("「登録」したセットは、新しい保存ファイルに保存しました。");
const QString kSetAsideNotSaved = QStringLiteral("ただし、「登録」したセットは保存できませんでした。\n");
const QString kNothingDropped =
    QStringLiteral("追加できる写真がありませんでした。写真（JPEG、PNG、HEIC、AVIF、WebP）か、それが入ったフォルダーをドロップしてください。");

QString foundMessage(int found, int notFound, bool cutShort) {
  // A search that stopped at its limits cannot say the rest is not there.
  if (cutShort && notFound > 0) {
    QString text = QStringLiteral("フォルダが大きすぎて、全部は探せませんでした。");
    if (found > 0) text += QStringLiteral("%1 枚見つけて、元の位置に入れました。").arg(found);
    text += QStringLiteral("まだ %1 枚が見つかっていません。写真のある、もっと下のフォルダを選んでください。").arg(notFound);
    if (found > 0) text += QStringLiteral("「登録」で保存されます。");
    return text;
  }
  if (found == 0) return QStringLiteral("このフォルダには見つかりませんでした（%1 枚）。別のフォルダを選んでください。").arg(notFound);
  QString text = QStringLiteral("%1 枚見つけて、元の位置に入れました。").arg(found);
  if (notFound > 0) text += QStringLiteral("%1 枚は見つかりませんでした。").arg(notFound);
  return text + QStringLiteral("「登録」で保存されます。");
}

// A button's own size for its label: the label with the toolkit's usual padding around it.
QSizeF naturalSize(const QString& label, qreal labelPixelSize) {
  const QFontMetricsF fm(theme::font(labelPixelSize));
  return {qMax<qreal>(64, fm.horizontalAdvance(label) + 32), qMax<qreal>(36, fm.height() + 16)};
}

}  // namespace

SetEditorScreen::SetEditorScreen(AppContext context, std::unique_ptr<SetEditorState> state, Metrics metrics,
                                 const QString& secondLabel, QColor secondColor)
    : Screen(theme::white, context),
      state_(std::move(state)),
      metrics_(metrics),
      header_(new HeaderRow(kTitle, this)),
      name_(new NameField(this)),
      notice_(new EditorNotice(this)),
      grid_(new EditGrid(context, this)),
      add_(new RaisedButton(kAdd, theme::blue, theme::white, this)),
      second_(new RaisedButton(secondLabel, secondColor, theme::white, this)),
      register_(new RaisedButton(kRegister, theme::green, theme::white, this)) {
  setAcceptDrops(true);
  connect(state_.get(), &SetEditorState::changed, this, &Screen::rebuild);
  connect(name_, &NameField::titleEdited, state_.get(), &SetEditorState::setTitle);
  connect(grid_, &EditGrid::removeRequested, state_.get(), &SetEditorState::removePhoto);
  connect(grid_, &EditGrid::moveRequested, state_.get(), &SetEditorState::movePhoto);
  connect(grid_, &EditGrid::replaceRequested, this, [this](int index) { runDetached(replacePhoto(this, index)); });
  connect(notice_, &EditorNotice::findInFolderPressed, this, [this] { runDetached(findInFolder(this)); });
  connect(notice_, &EditorNotice::contentChanged, this, &SetEditorScreen::placeNoticeAndGrid);
  // What the notice said of the last action stays until the host's next one.
  connect(state_.get(), &SetEditorState::changed, notice_, &EditorNotice::clearMessage);
  connect(name_, &NameField::titleEdited, notice_, &EditorNotice::clearMessage);
  connect(header_, &HeaderRow::backPressed, this, &SetEditorScreen::leave);
  connect(add_, &QAbstractButton::clicked, this, [this] { runDetached(state_->openImageFile(this)); });
  connect(second_, &QAbstractButton::clicked, this, [this] { secondAction(); });
  connect(register_, &QAbstractButton::clicked, this,
          [this] { confirm([this] { return savedChange(); }); });
  // Tab goes from the field through the tiles in view (to move them by keys) and along the action
  // row; the grid itself and the badges are for the mouse.
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->setFocusAnchor(name_->lineEdit());
  setTabOrder(name_->lineEdit(), add_);
  setTabOrder(add_, second_);
  setTabOrder(second_, register_);
  runDetached(state_->initPhotoList());
}

SetEditorScreen::~SetEditorScreen() = default;

void SetEditorScreen::build(qreal W, qreal H) {
  const qreal margin = W / metrics_.marginDivisor;
  const qreal innerW = W - 2 * margin;
  header_->setMetrics(0, W / 30);
  header_->setGeometry(QRectF(margin, margin, innerW, header_->height()).toRect());

  const QSizeF field(W / 1.3, W / metrics_.fieldHeightDivisor);
  name_->setMetrics(field, W / 30);
  const qreal fieldTop = margin + header_->height();
  name_->move(QPointF(margin + (innerW - field.width()) / 2, fieldTop).toPoint());
  name_->setTitle(state_->title());

  labelSize_ = W / 30;
  const qreal rowHeight = naturalSize(kAdd, labelSize_).height();
  rowTop_ = H - margin - metrics_.actionRowMargin - rowHeight;
  placeActionRow(rowTop_, margin, innerW);

  margin_ = margin;
  fieldBottom_ = fieldTop + field.height();
  notice_->setMetrics(innerW, qMax<qreal>(12, W / 55), rowHeight);
  placeNoticeAndGrid();
  const QStringList paths = state_->photoPathList();
  grid_->setPaths(paths);
  if (paths != checked_) {
    checked_ = paths;
    runDetached(checkMissing(this, paths));
  }
}

void SetEditorScreen::placeNoticeAndGrid() {
  // The notice takes a line above the grid only while it has something to say.
  const qreal innerW = width() - 2 * margin_;
  qreal gridTop = fieldBottom_;
  notice_->setVisible(notice_->hasContent());
  if (notice_->hasContent()) {
    notice_->move(QPointF(margin_, fieldBottom_).toPoint());
    gridTop += notice_->height();
  }
  const qreal gridBottom = rowTop_ - metrics_.actionRowMargin;
  grid_->setGeometry(QRectF(margin_, gridTop, innerW, qMax<qreal>(0, gridBottom - gridTop)).toRect());
}

QCoro::Task<> SetEditorScreen::checkMissing(QPointer<SetEditorScreen> self, QStringList paths) {
  // A file system that gives no answer counts the photo as missing, as its tile shows it.
  QCoro::Task<ExistenceAnswers> asking = filesExistAsync(self->context().existence(), paths, /*failedIsMissing=*/true);
  const ExistenceAnswers answers = co_await std::move(asking);
  // A later change of the list asked again; only the newest answer counts.
  if (!self || self->checked_ != paths) co_return;
  QStringList missing;
  for (qsizetype i = 0; i < answers.exists.size(); ++i)
    if (!answers.exists[i] && !missing.contains(paths[i])) missing.append(paths[i]);
  self->missing_ = missing;
  self->notice_->setMissingCount(int(missing.size()));
}

void SetEditorScreen::addActionButton(RaisedButton* button) {
  button->setParent(this);
  extra_.append(button);
  setTabOrder(extra_.size() > 1 ? extra_[extra_.size() - 2] : second_, button);
  setTabOrder(button, register_);
}

void SetEditorScreen::placeActionRow(qreal top, qreal innerLeft, qreal innerW) {
  // The buttons with equal free space before, between and after them.
  const qreal rowLeft = innerLeft + metrics_.actionRowMargin;
  const qreal rowW = innerW - 2 * metrics_.actionRowMargin;
  const QList<RaisedButton*> buttons = QList<RaisedButton*>{add_, second_} + extra_ + QList<RaisedButton*>{register_};
  QList<QSizeF> sizes;
  for (RaisedButton* b : buttons) sizes.append(naturalSize(b->text(), labelSize_));
  if (metrics_.registerWidthDivisor > 0) sizes.last().setWidth(width() / metrics_.registerWidthDivisor);
  qreal used = 0;
  for (const QSizeF& s : sizes) used += s.width();
  const qreal gap = qMax<qreal>(0, (rowW - used) / (buttons.size() + 1));
  qreal x = rowLeft + gap;
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    buttons[i]->setMetrics(sizes[i], labelSize_, false);
    buttons[i]->move(QPointF(x, top).toPoint());
    x += sizes[i].width() + gap;
  }
}

void SetEditorScreen::release() { state_->release(); }

QWidget* SetEditorScreen::firstFocus() { return name_->lineEdit(); }

void SetEditorScreen::leave() {
  if (busy_ || left_) return;
  left_ = true;
  backAnimation(new EditListScreen(context()), this);
}

void SetEditorScreen::confirm(ListChange change) {
  // A second press while the first waits for the stored list would store the set twice.
  if (busy_ || left_) return;
  busy_ = true;
  // Held from the press to the write's end, through a load still running: the process finishes
  // it however it is asked to end.
  runDetached(commit(this, std::move(change), HostSets::holdSave()));
}

QCoro::Task<> SetEditorScreen::commit(QPointer<SetEditorScreen> self, ListChange change, HostSets::SaveHold hold) {
  // Kept on the disk at once, whatever the store is doing: however the app ends from here on, its
  // next start has the change. The screen shows it done only once it is there.
  const SetChange confirmed = change();
  HostSets::Keeping keeping = HostSets::keep(confirmed);
  const HostSets::Kept kept = keeping.kept;
  auto loading = self->state_->ensureLoaded();
  const bool loaded = co_await std::move(loading);
  if (!self) co_return;
  if (!loaded) {
    const HostSets::OnDisk onDisk = co_await std::move(keeping.onDisk);
    if (!self) co_return;
    // The copy of the app that holds the store has the set; this one is ending.
    if (onDisk == HostSets::OnDisk::handedOver) {
      self->busy_ = false;
      co_return;
    }
  }
  self->busy_ = false;
  // The process may be ending without its window (the display lost): then only the write is left
  // to do, and no screen is shown.
  const bool ending = HostSets::endingWithoutWindow();
  if (!loaded) {
    HostSets::forget(kept);
    if (ending) debug_console::print(QStringLiteral("Nothing was saved, the stored sets could not be loaded: ") + self->state_->loadError);
    else self->showLoadFailure(std::move(change));
    co_return;
  }
  QList<PhotoModelPtr> list;
  try {
    list = confirmed.applyTo(*self->state_->photoModelList);
  } catch (const std::exception& e) {
    HostSets::forget(kept);
    debug_console::print(QStringLiteral("Nothing was saved: ") + QString::fromUtf8(e.what()));
    if (!ending) showMessage(self->navigator(), kNotLoaded, store_messages::setMovedBody());
    co_return;
  }
  self->left_ = true;
  const QPointer<Navigator> navigator = self->navigator();
  // The write is handed to the store before the fresh list reads it, and is not waited for; the
  // list comes once the change is on the disk, and a failed write is said over it.
  QCoro::Task<FileError> saving = HostSets::store(list, kept);
  co_await std::move(keeping.onDisk);
  if (self && !ending) backAnimation(new EditListScreen(self->context()), self);
  runDetached(storeAndReport(std::move(saving), navigator, std::move(hold)));
}

void SetEditorScreen::showLoadFailure(ListChange change) {
  debug_console::print(QStringLiteral("Nothing was saved, the stored sets could not be loaded: ") + state_->loadError);
  const store_messages::LoadProblem problem = state_->loadProblem;
  const QString body = store_messages::loadFailedBody(problem, HostSets::storeFile());
  QStringList actions;
  if (store_messages::canSetAside(problem)) actions << store_messages::setAsideLabel;
  QPointer<SetEditorScreen> self(this);
  showMessage(navigator(), kNotLoaded, body, actions, [self, change = std::move(change)](int) {
    if (!self || self->busy_ || self->left_) return;
    // The save the host asked for is finished once the file is set aside.
    self->busy_ = true;
    runDetached(setAsideAndSave(self, change, HostSets::holdSave()));
  });
}

QCoro::Task<> SetEditorScreen::setAsideAndSave(QPointer<SetEditorScreen> self, ListChange change, HostSets::SaveHold hold) {
  auto moving = HostSets::setAsideBroken();
  const store_messages::SetAside outcome = co_await std::move(moving);
  if (!self) co_return;
  if (outcome.error.failed()) {
    self->busy_ = false;
    showMessage(self->navigator(), store_messages::setAsideFailedTitle, store_messages::setAsideFailedBody(outcome));
    co_return;
  }
  // The editor goes on with an empty stored list, and its set is saved there.
  self->state_->startedAnew = true;
  auto loading = self->state_->initPhotoList();
  co_await std::move(loading);
  if (!self) co_return;
  std::optional<QList<PhotoModelPtr>> list;
  QString notSaved;  // why the set was not saved
  const SetChange confirmed = change();
  HostSets::Keeping keeping = HostSets::keep(confirmed);
  const HostSets::Kept kept = keeping.kept;
  co_await std::move(keeping.onDisk);
  if (!self) co_return;
  if (!self->state_->photoModelList) {
    debug_console::print(QStringLiteral("Nothing was saved, the new store could not be loaded: ") + self->state_->loadError);
    notSaved = store_messages::loadFailedBody(self->state_->loadProblem, HostSets::storeFile());
  } else {
    try {
      list = confirmed.applyTo(*self->state_->photoModelList);
    } catch (const std::exception& e) {
      debug_console::print(QStringLiteral("Nothing was saved: ") + QString::fromUtf8(e.what()));
      notSaved = store_messages::setMovedBody();
    }
  }
  if (!list) HostSets::forget(kept);
  if (list) {
    auto saving = HostSets::store(*list, kept);
    const FileError error = co_await std::move(saving);
    hold.reset();
    if (!self) co_return;
    if (error.failed()) notSaved = store_messages::writeFailedBody(error, HostSets::storeFile());
  }
  self->busy_ = false;
  // One message for both: where the broken file went, and whether the set was saved.
  const QString body = store_messages::setAsideDoneBody(outcome) + QStringLiteral("\n\n") +
                       (notSaved.isEmpty() ? kSetAsideSaved : kSetAsideNotSaved + notSaved);
  if (!notSaved.isEmpty()) {
    showMessage(self->navigator(), store_messages::setAsideDoneTitle, body);
    co_return;
  }
  self->left_ = true;
  QPointer<Navigator> navigator = self->navigator();
  backAnimation(new EditListScreen(self->context()), self);
  if (navigator) showMessage(navigator, store_messages::setAsideDoneTitle, body);
}

QCoro::Task<> SetEditorScreen::storeAndReport(QCoro::Task<FileError> saving, QPointer<Navigator> navigator,
                                               HostSets::SaveHold hold) {
  const FileError error = co_await std::move(saving);
  hold.reset();
  if (!error.failed() || !navigator || HostSets::endingWithoutWindow()) co_return;
  const QString body = store_messages::writeFailedBody(error, HostSets::storeFile());
  // Queued: a write that fails at once must not end up beneath the list that is opened next.
  QMetaObject::invokeMethod(
      navigator, [navigator, body] { showMessage(navigator, kNotSaved, body); }, Qt::QueuedConnection);
}

void SetEditorScreen::dragEnterEvent(QDragEnterEvent* event) {
  if (!dropMayAddImages(event->mimeData())) return;
  event->acceptProposedAction();
  grid_->setDropHighlight(true);
}

void SetEditorScreen::dragLeaveEvent(QDragLeaveEvent*) { grid_->setDropHighlight(false); }

void SetEditorScreen::dropEvent(QDropEvent* event) {
  grid_->setDropHighlight(false);
  QStringList paths = localPathsFromDrop(event->mimeData());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  runDetached(addDropped(this, std::move(paths)));
}

QCoro::Task<> SetEditorScreen::addDropped(QPointer<SetEditorScreen> self, QStringList localPaths) {
  // Folders are read off the UI thread; the whole drop then arrives with one redraw.
  auto reading = image_files::expandAsync(self->context().serialPool<image_files::FolderReads>(), std::move(localPaths));
  const image_files::Expansion dropped = co_await std::move(reading);
  for (const QString& line : dropped.consoleLines) debug_console::print(line);
  if (!self) co_return;
  self->state_->appendPhotos(dropped.paths);
  // Said after the change, which clears what was said before.
  if (dropped.paths.isEmpty()) self->notice_->showMessage(kNothingDropped);
}

QCoro::Task<> SetEditorScreen::replacePhoto(QPointer<SetEditorScreen> self, int index) {
  EditTile* tile = self->grid_->tileAt(index);
  const bool focused = tile && QApplication::focusWidget() == tile;
  auto replacing = self->state_->replaceByImageFile(index, self);
  co_await std::move(replacing);
  // The grid made its tiles anew: the keyboard stays on the photo that was mended.
  if (!self || !focused) co_return;
  if (EditTile* mended = self->grid_->tileAt(index)) mended->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> SetEditorScreen::findInFolder(QPointer<SetEditorScreen> self) {
  FileDialog* dialog = self->context().fileDialog();
  if (!dialog) throw std::runtime_error("No open-file dialog is registered.");
  auto picking = dialog->pickFolder(self);
  const std::optional<QString> folder = co_await std::move(picking);
  if (!self || !folder) co_return;
  auto finding = self->context().sets().findMoved(*folder, self->missing_);
  const HostSets::Relinks found = co_await std::move(finding);
  if (!self) co_return;
  self->state_->relinkPhotos(found.newPaths);
  // Said after the change, which clears what was said before; it stays until the next action.
  self->notice_->showMessage(foundMessage(int(found.newPaths.size()), found.notFound, found.cutShort));
}
