#include "ui/screens/play/roulette_view.h"

#include <QKeyEvent>
#include <QLabel>

#include "platform/images/image_loader.h"
#include "ui/kit/blank_curtain.h"
#include "ui/kit/header_row.h"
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
    : Screen(theme::white, context),
      source_(std::move(source)),
      state_(std::move(state)),
      header_(new HeaderRow(kTitle, this)),
      photo_(new PhotoView(context, this)),
      prompt_(new QLabel(kPrompt, this)),
      startStop_(new RaisedButton(kStart, theme::yellow, theme::black, this)),
      pass_(new RaisedButton(kPass, theme::red, theme::white, this)),
      tooBad_(new RaisedButton(kTooBad, theme::blue, theme::white, this)),
      curtain_(new BlankCurtain(this)) {
  prompt_->setAlignment(Qt::AlignCenter);
  connect(state_.get(), &RouletteState::changed, this, &RouletteView::render);
  connect(startStop_, &QAbstractButton::clicked, this, [this] {
    if (state_->isStopped) state_->start();
    else state_->stop();
  });
  connect(pass_, &QAbstractButton::clicked, this, [this] { state_->pass(); });
  connect(tooBad_, &QAbstractButton::clicked, this, [this] { state_->tooBad(); });
  connect(header_, &HeaderRow::backPressed, this, [this] {
    state_->leave();
    goBack();
  });
  render();
}

void RouletteView::build(qreal W, qreal H) {
  header_->setMetrics(0, W / 30);
  prompt_->setFont(theme::font(W / 30, true));
  prompt_->adjustSize();
  for (RaisedButton* b : {startStop_, pass_, tooBad_}) b->setMetrics(QSizeF(W / 5, W / 15), W / 30, false);
  layoutPlayScreen(W, H, header_, photo_, {prompt_, startStop_, pass_, tooBad_});
  // A set saved without photos would otherwise open on an empty area and a disabled スタート.
  photo_->setNote(source_->count() == 0 ? noPhotosNote : QString(), W / 40);
}

QWidget* RouletteView::firstFocus() { return startStop_; }

bool RouletteView::screenKeyPress(QKeyEvent* e) {
  if (curtain_->takeKey(e)) return true;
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
  photo_->setPhotoPath(s.isPhotoShown ? source_->filePath(s.currentIndex) : QString());
  // The next photo decodes while this one is on show, so every tick shows its photo at once.
  if (s.isPhotoShown && source_->count() > 0) {
    const QString next = source_->filePath((s.currentIndex + 1) % source_->count());
    context().images().prefetch(next, photo_->deviceBox());
  }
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
