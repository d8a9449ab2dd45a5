#include "ui/widgets/set_list.h"

#include <QDateTime>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"
#include "sets/store_messages.h"
#include "ui/kit/card.h"
#include "ui/kit/floating_scroll_bar.h"
#include "ui/kit/message_dialog.h"
#include "ui/kit/my_custom_scroll_behavior.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"

namespace {
constexpr int kCardMargin = 4;  // room for the card's shadow inside its row
constexpr qreal kElevation = 5;

}  // namespace

const QString SetList::failureText = store_messages::listFailedLine(store_messages::LoadProblem::Other);

SetList::SetList(HostSets& sets, TapAction onTap, QWidget* parent)
    : QAbstractScrollArea(parent),
      hostSets_(sets),
      onTap_(std::move(onTap)),
      failureLine_(new QLabel(failureText, viewport())),
      setAside_(new RaisedButton(store_messages::setAsideLabel, theme::grey, theme::white, viewport())),
      scrollBar_(new FloatingScrollBar(this)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The cards take the focus; the list itself would be a Tab stop that shows nothing.
  setFocusPolicy(Qt::NoFocus);
  viewport()->setAutoFillBackground(false);
  failureLine_->setAlignment(Qt::AlignCenter);
  failureLine_->setWordWrap(true);  // Japanese text breaks between characters on a narrow window
  QPalette palette = failureLine_->palette();
  palette.setColor(QPalette::WindowText, theme::text);
  failureLine_->setPalette(palette);
  failureLine_->hide();
  setAside_->hide();
  connect(setAside_, &QAbstractButton::clicked, this, [this] { runDetached(setAsideStore(this)); });
  MyCustomScrollBehavior::apply(this);
}

void SetList::build(qreal W, qreal H) {
  cardHeight_ = H / 5;
  textSize_ = W / 20;
  for (Card* card : std::as_const(cards_)) card->setFont(theme::font(textSize_));
  failureLine_->setFont(theme::font(textSize_));
  const qreal labelSize = W / 40;
  const QFontMetricsF fm(theme::font(labelSize));
  setAside_->setMetrics(QSizeF(fm.horizontalAdvance(setAside_->text()) + 32, fm.height() + 16), labelSize, false);
  placeFailure();
  updateScrollRange();
  placeCards();
  runDetached(read(this, ++generation_));
}

QCoro::Task<> SetList::read(QPointer<SetList> self, quint64 generation) {
  auto listing = self->hostSets_.list();
  HostSets::Listing outcome = co_await std::move(listing);
  // Said on screen too: an empty list would make the host believe the sets are gone. The
  // screen's buttons keep working, and the store file is left as it is.
  if (outcome.failure) debug_console::print(unhandledErrorLine(outcome.failure));
  // A read that a newer one has overtaken, or that nobody waits for any more, is dropped.
  if (self && self->generation_ == generation) {
    self->delivered_ = generation;
    self->show(std::move(outcome));
    co_return;
  }
  // A list gone with its window (the app ending) frees what it read here and now.
  if (self) self->hostSets_.release(std::move(outcome.sets));
}

void SetList::release() {
  delivered_ = ++generation_;
  for (Card* card : std::as_const(cards_)) drop(card);
  cards_.clear();
  hostSets_.release(std::exchange(sets_, std::nullopt));
}

QCoro::Task<> SetList::setAsideStore(QPointer<SetList> self) {
  self->setAside_->setEnabled(false);
  auto moving = self->hostSets_.setAsideBroken();
  const store_messages::SetAside outcome = co_await std::move(moving);
  if (!self) co_return;
  self->setAside_->setEnabled(true);
  if (outcome.error.failed()) {
    showMessage(Navigator::of(self), store_messages::setAsideFailedTitle, store_messages::setAsideFailedBody(outcome));
    co_return;
  }
  // The store now starts empty; the list reads it again and shows no card and no failure, and the
  // host learns where the broken file went.
  runDetached(read(self, ++self->generation_));
  showMessage(Navigator::of(self), store_messages::setAsideDoneTitle, store_messages::setAsideDoneBody(outcome));
}

void SetList::show(HostSets::Listing outcome) {
  // The keyboard stays on the card of the same place when the cards are made anew.
  int keepFocus = focusedCard();
  const QPointer<QWidget> waiting = std::exchange(focusBeforeCards_, nullptr);
  if (waiting && window()->focusWidget() == waiting) keepFocus = 0;
  std::optional<QList<PhotoModelPtr>> previous = std::exchange(sets_, std::move(outcome.sets));
  const bool failed = bool(outcome.failure);
  failureLine_->setVisible(failed);
  if (failed) {
    failureLine_->setText(store_messages::listFailedLine(outcome.problem));
    setAside_->setVisible(store_messages::canSetAside(outcome.problem));
  } else {
    setAside_->setVisible(false);
  }
  placeFailure();
  for (Card* card : std::as_const(cards_)) drop(card);
  cards_.clear();
  hostSets_.release(std::move(previous));
  updateScrollRange();
  placeCards();
  const int count = sets_ ? int(sets_->size()) : 0;
  if (keepFocus >= 0 && count > 0) {
    reveal(std::min(keepFocus, count - 1));
    if (Card* card = cardAt(std::min(keepFocus, count - 1))) card->setFocus(Qt::OtherFocusReason);
  }
  Q_EMIT loaded();
}

void SetList::drop(Card* card) {
  card->hide();
  card->deleteLater();
}

int SetList::focusedCard() const {
  const QWidget* focused = window()->focusWidget();
  for (auto it = cards_.cbegin(); it != cards_.cend(); ++it)
    if (it.value() == focused) return it.key();
  return -1;
}

void SetList::reveal(int i) {
  QScrollBar* bar = verticalScrollBar();
  const qreal top = i * cardHeight_;
  if (top < bar->value()) bar->setValue(qFloor(top));
  else if (top + cardHeight_ > bar->value() + viewport()->height()) bar->setValue(qCeil(top + cardHeight_ - viewport()->height()));
}

bool SetList::eventFilter(QObject* watched, QEvent* event) {
  // A card reached by the keyboard scrolls into view whole.
  if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
    for (auto it = cards_.cbegin(); it != cards_.cend(); ++it)
      if (it.value() == watched) reveal(it.key());
  }
  return false;
}

void SetList::placeFailure() {
  // The line and, when the file can be set aside, its button below it, centred together.
  const QRect area = viewport()->rect();
  const int lineHeight = failureLine_->heightForWidth(area.width());
  const int gap = setAside_->isVisibleTo(this) ? qRound(textSize_ / 2) : 0;
  const int buttonHeight = setAside_->isVisibleTo(this) ? setAside_->height() : 0;
  const int top = qMax(0, (area.height() - lineHeight - gap - buttonHeight) / 2);
  failureLine_->setGeometry(0, top, area.width(), lineHeight);
  setAside_->move((area.width() - setAside_->width()) / 2, top + lineHeight + gap);
}

void SetList::resizeEvent(QResizeEvent*) {
  placeFailure();
  updateScrollRange();
  placeCards();
}

void SetList::scrollContentsBy(int, int) { placeCards(); }

void SetList::updateScrollRange() {
  // While the list scrolls, the cards end left of the bar, shadow and all.
  const int count = sets_ ? int(sets_->size()) : 0;
  const int content = qCeil(count * cardHeight_);
  scrollBar_->fitContent([content](int) { return content; }, [this](int) { return qRound(cardHeight_ / 4); });
}

void SetList::placeCards() {
  const int count = sets_ ? int(sets_->size()) : 0;
  if (count == 0 || cardHeight_ <= 0) return;
  const int offset = verticalScrollBar()->value();
  const int first = qBound(0, int(offset / cardHeight_), count);
  const int last = qBound(0, int((offset + viewport()->height()) / cardHeight_) + 1, count);
  // The focused card stays made, out of view too, so that the wheel does not take the focus away.
  const int focused = focusedCard();
  for (auto it = cards_.begin(); it != cards_.end();) {
    if ((it.key() < first || it.key() >= last) && it.key() != focused) {
      drop(it.value());
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
  QList<int> wanted;
  for (int i = first; i < last; ++i) wanted.append(i);
  if (focused >= 0 && (focused < first || focused >= last)) wanted.append(focused);
  for (int i : std::as_const(wanted)) {
    Card* card = cards_.value(i);
    if (!card) {
      const PhotoModelPtr model = sets_->at(i);
      card = new Card(model->title, theme::paleYellow, kElevation, viewport());
      card->setFont(theme::font(textSize_));
      connect(card, &QAbstractButton::clicked, this, [this, model, i] { onTap_(model, i); });
      cards_.insert(i, card);
      card->installEventFilter(this);
      card->show();
    }
    const QRectF row(0, i * cardHeight_ - offset, scrollBar_->contentWidth(), cardHeight_);
    card->setGeometry(row.toRect().adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin));
  }
}
