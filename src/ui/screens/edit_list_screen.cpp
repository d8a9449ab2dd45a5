/*
 * Lays out the stored sets between a header and two buttons, and carries out what the host picks
 * there. A chosen set opens in an EditScreen, the header's back goes to a new HomeScreen, and the
 * first button pushes a named screen. The second starts a detached coroutine that picks a folder,
 * reads its set, adds it to the store and reports through the navigator. That coroutine can
 * outlast the screen, so it checks its guarded pointer after a wait before using the screen again.
 */
#include "ui/screens/edit_list_screen.h"

#include <stdexcept>

#include "platform/images/image_files.h"
#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"
#include "platform/system/file_dialog.h"
#include "sets/host_sets.h"
#include "sets/store_messages.h"
#include "sets/transfer/transfer_messages.h"
#include "ui/kit/back_animation.h"
#include "ui/kit/card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/message_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/widgets/edit_list.h"

namespace {
const QString kTitle = QStringLiteral("セットを作成・編集");
const QString kNew = QStringLiteral("新規作成");
const QString kReadIn = QStringLiteral("読み込む");
}  // namespace

EditListScreen::EditListScreen(AppContext context, QWidget* parent)
    : Screen(theme::background, context, parent),
      header_(new HeaderRow(kTitle, this)),
      list_(new EditList(context.sets(), [this](PhotoModelPtr photoModel, int setIndex) {
        navigator()->push(new EditScreen(this->context(), std::move(photoModel), setIndex));
      }, this)),
      new_(new RaisedButton(kNew, theme::grey, theme::white, this)),
      readIn_(new RaisedButton(kReadIn, theme::grey, theme::white, this)) {
  connect(header_, &HeaderRow::backPressed, this, [this] { backAnimation(new HomeScreen(this->context()), this); });
  connect(new_, &QAbstractButton::clicked, this, [this] { navigator()->pushNamed(QStringLiteral("register_screen")); });
  connect(readIn_, &QAbstractButton::clicked, this, [this] { runDetached(readIn(this)); });
}

void EditListScreen::build(qreal W, qreal H) {
  const qreal margin = W / 80;
  const qreal innerW = W - 2 * margin;
  header_->setMetrics(W / 30, W / 20);
  header_->setGeometry(QRectF(margin, margin, innerW, header_->height()).toRect());
  // "新規作成" and "読み込む" side by side, the pair centred.
  const QSizeF button(W / 3, W / 15);
  const qreal gap = W / 30;
  new_->setMetrics(button, W / 30, true);
  readIn_->setMetrics(button, W / 30, true);
  const qreal buttonTop = H - margin - new_->height();
  // For W = 1200 the margin is 15, the inner width 1170, each button 400 wide and the gap 40: left
  // is 15 + (1170 - 800 - 40) / 2 = 180. The second button starts at 620 and ends at 1020, which
  // leaves 180 on the right as well.
  const qreal left = margin + (innerW - 2 * button.width() - gap) / 2;
  new_->move(QPointF(left, buttonTop).toPoint());
  readIn_->move(QPointF(left + button.width() + gap, buttonTop).toPoint());
  const qreal listTop = margin + header_->height() + W / 20;
  const qreal listBottom = buttonTop - W / 50;
  // In a low, wide window the buttons can rise above the list's top; the list then gets height 0
  // instead of a negative one.
  list_->setGeometry(QRectF(margin, listTop, innerW, qMax<qreal>(0, listBottom - listTop)).toRect());
  list_->build(W, H);
}

QWidget* EditListScreen::firstFocus() {
  // The first card, once the store has been read; until then "新規作成", which the cards take the focus
  // over from when they come.
  list_->setFocusBeforeCards(new_);
  if (Card* card = list_->cardAt(0)) return card;
  return new_;
}

void EditListScreen::release() { list_->release(); }

QCoro::Task<> EditListScreen::readIn(QPointer<EditListScreen> self) {
  FileDialog* dialog = self->context().fileDialog();
  if (!dialog) throw std::runtime_error("No open-file dialog is registered.");
  auto picking = dialog->pickFolder(self);
  const std::optional<QString> chosen = co_await std::move(picking);
  if (!self || !chosen) co_return;
  auto reading = self->context().sets().readFolder(*chosen);
  const set_read_in::Outcome outcome = co_await std::move(reading);
  if (!self) co_return;
  // Taken while the screen still exists: the last message below may come after the screen is gone,
  // and needs only the navigator.
  QPointer<Navigator> navigator = self->navigator();
  if (outcome.refusal != set_read_in::Refusal::none) {
    debug_console::print(QStringLiteral("The set was not read in: ") + outcome.error);
    showMessage(navigator, transfer_messages::refusedTitle, transfer_messages::refusedBody(outcome));
    co_return;
  }
  // From here the set is on its way to the store: ending the app waits for it.
  HostSets::SaveHold hold = HostSets::holdSave();
  auto adding = HostSets::add(*outcome.set);
  HostSets::Added added = co_await std::move(adding);
  if (!self) co_return;
  // The process may be ending without its window (the display lost): then only the write is left
  // to do, and no screen is shown.
  const bool ending = HostSets::endingWithoutWindow();
  // Both ways out of this branch return before added.writing is dereferenced below.
  if (added.notLoaded) {
    debug_console::print(QStringLiteral("The set was not read in, the stored sets could not be loaded: ") + errorText(added.notLoaded));
    if (ending) co_return;
    showMessage(navigator, transfer_messages::notAddedTitle, store_messages::loadFailedBody(added.problem, HostSets::storeFile()));
    co_return;
  }
  debug_console::print(QStringLiteral("Read in the set from ") + outcome.setFile);
  if (!ending) {
    self->rebuild();  // the list reads the sets again and sees the new one at its end
    showMessage(navigator, transfer_messages::addedTitle, transfer_messages::addedBody(*outcome.set));
  }
  // The rebuilt list and the success message do not wait for the disk; a failed write is told in a
  // further message.
  const FileError error = co_await std::move(*added.writing);
  hold.reset();
  // The screen is not checked here: a failed write is reported even after it has closed, as long
  // as the navigator lives and the app is not ending without its window.
  if (!error.failed() || !navigator || HostSets::endingWithoutWindow()) co_return;
  showMessage(navigator, transfer_messages::notSavedTitle, store_messages::writeFailedBody(error, HostSets::storeFile()));
}
