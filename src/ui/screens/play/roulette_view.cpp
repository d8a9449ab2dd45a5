#include "ui/screens/play/roulette_view.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

#include "platform/images/image_loader.h"
#include "ui/kit/audience.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/play/play_layout.h"

namespace {
const QString kTitle = QStringLiteral("ルーレット画面");
const QString kPrompt = QStringLiteral("ピカリモ");
const QString kStart = QStringLiteral("スタート");
const QString kStop = QStringLiteral("ストップ");
const QString kPass = QStringLiteral("合格");
const QString kTooBad = QStringLiteral("残念");
}  // namespace

RouletteView::RouletteView(AppContext context, std::shared_ptr<PhotoSource> source, std::unique_ptr<RouletteState> state)
    : PlayFrame(context, kTitle, Curtain::onBlankKey),
      source_(std::move(source)),
      state_(std::move(state)),
      photo_(new PhotoView(context, this)),
      prompt_(new QLabel(kPrompt, this)),
      startStop_(new RaisedButton(kStart, theme::yellow, theme::black, this)),
      pass_(new RaisedButton(kPass, theme::red, theme::white, this)),
      tooBad_(new RaisedButton(kTooBad, theme::blue, theme::white, this)) {
  prompt_->setAlignment(Qt::AlignCenter);
  connect(state_.get(), &RouletteState::changed, this, &RouletteView::render);
  connect(startStop_, &QAbstractButton::clicked, this, [this] {
    if (state_->isStopped) state_->start();
    else state_->stop();
  });
  connect(pass_, &QAbstractButton::clicked, this, [this] { state_->pass(); });
  connect(tooBad_, &QAbstractButton::clicked, this, [this] { state_->tooBad(); });
  render();
}

void RouletteView::beforeLeaving() { state_->leave(); }

QWidget* RouletteView::stage() const { return photo_; }

void RouletteView::buildStage(const QRectF& below, qreal W, qreal H) {
  prompt_->setFont(theme::font(W / 30, true));
  prompt_->adjustSize();
  for (RaisedButton* b : {startStop_, pass_, tooBad_}) b->setMetrics(QSizeF(W / 5, W / 15), W / 30, false);
  layoutPlayScreen(below, W, H, photo_, {prompt_, startStop_, pass_, tooBad_});
  // A set saved without photos would otherwise open on an empty area and a disabled スタート.
  photo_->setNote(source_->count() == 0 ? noPhotosNote : QString(), W / 40);
  decodeAhead();
}

QWidget* RouletteView::makeAudienceView(QWidget* parent) {
  audience_ = makeAudiencePhoto(parent);
  connect(audience_, &AudiencePhoto::boxChanged, this, &RouletteView::decodeAhead);
  render();
  return audience_;
}

// The photos to come decode while the screen waits for スタート and while it spins, so every tick
// shows its photo at once even where one photo takes longer to decode than a tick lasts (a phone's
// HEIC). As many as a quarter of the loader's cache holds at this size, nearest first.
void RouletteView::decodeAhead() {
  decodeAheadFor(photo_->deviceBox());
  // The TV's photo is decoded for its own size and scale.
  if (audience_) decodeAheadFor(audience_->photoView()->deviceBox());
}

void RouletteView::decodeAheadFor(QSize box) {
  const int count = source_->count();
  if (count == 0 || box.isEmpty()) return;
  const qint64 photoKb = std::max<qint64>(1, qint64(box.width()) * box.height() * 4 / 1024);
  const int ahead = int(std::clamp<qint64>(ImageLoader::cacheBudgetKb / 4 / photoKb, 1, count));
  const int from = state_->isPhotoShown ? state_->currentIndex + 1 : state_->currentIndex;
  // The loader takes its newest guess first, so the farthest is asked for first; the screen's end
  // drops those not yet started.
  for (int i = ahead - 1; i >= 0; --i) {
    const auto priority = i == 0 ? ImageLoader::Priority::next : ImageLoader::Priority::ahead;
    context().images().prefetch(source_->filePath((from + i) % count), box, priority, this);
  }
}

QWidget* RouletteView::firstFocus() { return startStop_; }

bool RouletteView::playKeyPress(QKeyEvent* e) {
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // Space and a presenter remote's "next" press Start/Stop wherever the focus is, so the host's
  // Space never lands on the back arrow; the arrows judge. A held key presses once.
  RaisedButton* target = nullptr;
  switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_PageDown:
      target = startStop_;
      break;
    case Qt::Key_Up:
      target = pass_;
      break;
    case Qt::Key_Down:
      target = tooBad_;
      break;
    default:
      return false;
  }
  if (!e->isAutoRepeat() && target->isEnabled()) target->click();
  return true;
}

void RouletteView::render() {
  const RouletteState& s = *state_;
  const QString shown = s.isPhotoShown ? source_->filePath(s.currentIndex) : QString();
  photo_->setPhotoPath(shown);
  if (audience_) audience_->setPhotoPath(shown);
  decodeAhead();
  if (s.isStopped) {
    startStop_->setText(kStart);
    startStop_->setColors(theme::yellow, theme::black);
    startStop_->setEnabledKeepingFocus(s.startEnabled());
  } else {
    startStop_->setText(kStop);
    startStop_->setColors(theme::white, theme::black);
    startStop_->setEnabledKeepingFocus(true);
  }
}
