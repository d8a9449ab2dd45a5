#include "ui/screens/play/slide_show_screen.h"

#include <QKeyEvent>

#include <algorithm>
#include <utility>

#include "platform/images/image_loader.h"
#include "ui/kit/audience.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/play/play_layout.h"

namespace {
const QString kTitle = QStringLiteral("スライドショー");
const QString kStart = QStringLiteral("スライドスタート");
const QString kAll = QStringLiteral("全写真を表示");
const QString kRoulette = QStringLiteral("ルーレット画面");
}  // namespace

SlideShowScreen::SlideShowScreen(AppContext context, std::shared_ptr<PhotoSource> source,
                                 std::unique_ptr<SlideShowState> state)
    : PlayFrame(context, kTitle, Curtain::onBlankKey),
      source_(std::move(source)),
      state_(std::move(state)),
      photo_(new PhotoView(context, this)),
      start_(new RaisedButton(kStart, theme::blue, theme::white, this)),
      all_(new RaisedButton(kAll, theme::grey, theme::white, this)),
      roulette_(new RaisedButton(kRoulette, theme::green, theme::white, this)) {
  connect(state_.get(), &SlideShowState::changed, this, &SlideShowScreen::render);
  connect(start_, &QAbstractButton::clicked, this, [this] { state_->start(); });
  connect(all_, &QAbstractButton::clicked, this, [this] { leaveThen(&SlideShowScreen::openAllImages); });
  connect(roulette_, &QAbstractButton::clicked, this, [this] { leaveThen(&SlideShowScreen::openRoulette); });
  render();
}

void SlideShowScreen::beforeLeaving() { state_->stop(); }

void SlideShowScreen::leaveThen(void (SlideShowScreen::*move)()) {
  beforeLeaving();
  (this->*move)();
}

QWidget* SlideShowScreen::stage() const { return photo_; }

void SlideShowScreen::buildStage(const QRectF& below, qreal W, qreal H) {
  for (RaisedButton* b : {start_, all_, roulette_}) b->setMetrics(QSizeF(W / 5, W / 15), W / 50, false);
  layoutPlayScreen(below, W, H, photo_, {start_, all_, roulette_});
  // A set saved without photos would otherwise open on an empty white area.
  photo_->setNote(source_->count() == 0 ? noPhotosNote : QString(), W / 40);
  render();
}

QWidget* SlideShowScreen::firstFocus() { return start_; }

bool SlideShowScreen::playKeyPress(QKeyEvent* e) {
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier)) return false;
  // The keys of a presenter remote. Before the show, "next" starts it, as the host expects of the
  // remote's one forward button; a held key steps on as fast as it repeats. Space is "next" too,
  // as in presentation software, wherever the focus is.
  SlideShowState& s = *state_;
  switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
      if (s.isStopped) {
        if (!e->isAutoRepeat() && start_->isEnabled()) start_->click();
      } else {
        s.showPhoto(s.currentIndex + 1);
      }
      return true;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
      s.showPhoto(s.currentIndex - 1);
      return true;
    case Qt::Key_Home:
      s.showPhoto(0);
      return true;
    default:
      return false;
  }
}

void SlideShowScreen::render() {
  const SlideShowState& s = *state_;
  const QString shown = s.isStopped ? QString() : source_->filePath(s.currentIndex);
  photo_->setPhotoPath(shown);
  if (audience_) audience_->setPhotoPath(shown);
  // Once the show runs, the focus waits on the screen itself rather than passing to a button that
  // leaves it: a remote's Space or Enter for "next" must not open the grid.
  start_->setEnabledKeepingFocus(s.isStopped, this);
  // The next photo decodes during the five-second wait, so the advance shows it at once.
  if (!s.isStopped) {
    const QString next = source_->filePath(s.currentIndex + 1);
    if (!next.isEmpty()) context().images().prefetch(next, photo_->deviceBox(), ImageLoader::Priority::next, this);
    if (!next.isEmpty() && audience_)
      context().images().prefetch(next, audience_->photoView()->deviceBox(), ImageLoader::Priority::next, this);
  }
  tickOnAir();
}

QWidget* SlideShowScreen::makeAudienceView(QWidget* parent) {
  audience_ = makeAudiencePhoto(parent);
  connect(audience_, &AudiencePhoto::boxChanged, this, &SlideShowScreen::render);
  render();
  return audience_;
}

void SlideShowScreen::audienceShown(bool shown) {
  PlayFrame::audienceShown(shown);
  tickOnAir();
}

void SlideShowScreen::tickOnAir() {
  const SlideShowState& s = *state_;
  OnAirNote* onAir = onAirNote();
  if (!onAir->isVisibleTo(this)) return;
  const QString next = s.isStopped ? QString() : source_->filePath(s.currentIndex + 1);
  const Millis left = s.nextChange() - context().clock().now();
  onAir->setNext(next, int(std::max<qint64>(0, (left.count() + 999) / 1000)));
  placeOnAirNote(width());
  if (next.isEmpty() || std::exchange(onAirTicking_, true)) return;
  QPointer<SlideShowScreen> self(this);
  context().clock().schedule(Millis(250), [self] {
    if (!self) return;
    self->onAirTicking_ = false;
    self->tickOnAir();
  });
}
