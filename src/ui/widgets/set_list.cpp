#include "ui/widgets/set_list.h"

#include <QLabel>
#include <QScrollBar>
#include <QThreadPool>

#include <utility>

#include "ui/kit/card.h"
#include "ui/kit/floating_scroll_bar.h"
#include "ui/kit/theme.h"
#include "util/detached_task.h"
#include "util/my_custom_scroll_behavior.h"
#include "util/shared_preferences_utils.h"

namespace {
constexpr int kCardMargin = 4;  // room for the card's shadow inside its row
constexpr qreal kElevation = 5;

// A thousand sets hold tens of thousands of path texts, and freeing them all would hold up the UI
// thread for milliseconds at every rebuild of every set list on the stack.
void releaseOffUiThread(std::optional<QList<PhotoModelPtr>> sets) {
  if (!sets || sets->isEmpty()) return;
  QThreadPool::globalInstance()->start([sets = std::move(sets)]() mutable { sets.reset(); });
}

}  // namespace

const QString SetList::failureText = QStringLiteral("保存されたセットを読み込めませんでした");

SetList::SetList(TapAction onTap, QWidget* parent)
    : QAbstractScrollArea(parent),
      onTap_(std::move(onTap)),
      failureLine_(new QLabel(failureText, viewport())),
      scrollBar_(new FloatingScrollBar(this)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  failureLine_->setAlignment(Qt::AlignCenter);
  failureLine_->setWordWrap(true);  // Japanese text breaks between characters on a narrow window
  QPalette palette = failureLine_->palette();
  palette.setColor(QPalette::WindowText, theme::text);
  failureLine_->setPalette(palette);
  failureLine_->hide();
  MyCustomScrollBehavior::apply(this);
}

void SetList::build(qreal W, qreal H) {
  cardHeight_ = H / 5;
  textSize_ = W / 20;
  for (Card* card : std::as_const(cards_)) card->setFont(theme::font(textSize_));
  failureLine_->setFont(theme::font(textSize_));
  updateScrollRange();
  placeCards();
  read(this, ++generation_);
}

QCoro::Task<> SetList::read(QPointer<SetList> self, quint64 generation) {
  std::optional<QList<PhotoModelPtr>> outcome;
  bool failed = false;
  try {
    outcome = co_await SharedPreferencesUtil::loadPhotoList();
  } catch (...) {
    // Said on screen too: an empty list would make the host believe the sets are gone. The
    // screen's buttons keep working, and the store file is left as it is.
    debug_console::print(unhandledErrorLine(std::current_exception()));
    failed = true;
  }
  // A read that a newer one has overtaken, or that nobody waits for any more, is dropped.
  if (self && self->generation_ == generation) {
    self->delivered_ = generation;
    self->show(std::move(outcome), failed);
    co_return;
  }
  releaseOffUiThread(std::move(outcome));
}

void SetList::release() {
  delivered_ = ++generation_;
  qDeleteAll(cards_);
  cards_.clear();
  releaseOffUiThread(std::exchange(sets_, std::nullopt));
}

void SetList::show(std::optional<QList<PhotoModelPtr>> outcome, bool failed) {
  std::optional<QList<PhotoModelPtr>> previous = std::exchange(sets_, std::move(outcome));
  failureLine_->setVisible(failed);
  qDeleteAll(cards_);
  cards_.clear();
  releaseOffUiThread(std::move(previous));
  updateScrollRange();
  placeCards();
  Q_EMIT loaded();
}

void SetList::resizeEvent(QResizeEvent*) {
  failureLine_->setGeometry(viewport()->rect());
  updateScrollRange();
  placeCards();
}

void SetList::scrollContentsBy(int, int) { placeCards(); }

void SetList::updateScrollRange() {
  const int count = sets_ ? int(sets_->size()) : 0;
  const int content = qCeil(count * cardHeight_);
  scrollBar_->setContentHeight(content, qRound(cardHeight_ / 4));
}

void SetList::placeCards() {
  const int count = sets_ ? int(sets_->size()) : 0;
  if (count == 0 || cardHeight_ <= 0) return;
  const int offset = verticalScrollBar()->value();
  const int first = qBound(0, int(offset / cardHeight_), count);
  const int last = qBound(0, int((offset + viewport()->height()) / cardHeight_) + 1, count);
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (it.key() < first || it.key() >= last) {
      delete it.value();
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = first; i < last; ++i) {
    Card* card = cards_.value(i);
    if (!card) {
      const PhotoModelPtr model = sets_->at(i);
      card = new Card(model->title, theme::paleYellow, kElevation, viewport());
      card->setFont(theme::font(textSize_));
      connect(card, &QAbstractButton::clicked, this, [this, model, i] { onTap_(model, i); });
      cards_.insert(i, card);
      card->show();
    }
    const QRectF row(0, i * cardHeight_ - offset, viewport()->width(), cardHeight_);
    card->setGeometry(row.toRect().adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin));
  }
}
