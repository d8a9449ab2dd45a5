/*
 * Builds the shared frame, then hands the area under the header to the subclass through
 * buildStage(). Keys go to the curtain first and reach playKeyPress() only if it declines them.
 * The on-air note is positioned from the stage's geometry, so it is placed again after each
 * layout.
 */
#include "ui/screens/play/play_frame.h"

#include <QKeyEvent>

#include "ui/kit/audience.h"
#include "ui/kit/blank_curtain.h"
#include "ui/kit/header_row.h"
#include "ui/kit/theme.h"

PlayFrame::PlayFrame(AppContext context, const QString& title, Curtain curtain)
    : Screen(theme::white, context),
      header_(new HeaderRow(title, this)),
      curtain_(curtain == Curtain::onBlankKey ? new BlankCurtain(this) : nullptr),
      tv_(new AudienceButton),
      onAir_(new OnAirNote(context, this)) {
  header_->setSideButton(tv_);
  connect(header_, &HeaderRow::backPressed, this, [this] {
    // Must come before goBack(), so that a running show or spin is told to end while the screen is
    // still in front.
    beforeLeaving();
    goBack();
  });
}

void PlayFrame::build(qreal W, qreal H) {
  tv_->build(navigator(), W);
  header_->setMetrics(0, W / 30);  // the back arrow keeps the default size on the play screens
  const qreal margin = W / 100;
  header_->setGeometry(QRectF(margin, margin, W - 2 * margin, header_->height()).toRect());
  const qreal top = margin + header_->height();
  onAir_->build(W);
  buildStage(QRectF(margin, top, W - 2 * margin, H - margin - top), W, H);
  placeOnAirNote(W);
}

bool PlayFrame::screenKeyPress(QKeyEvent* e) {
  if (curtain_ && curtain_->takeKey(e)) return true;
  return playKeyPress(e);
}

void PlayFrame::audienceShown(bool shown) {
  onAir_->setVisible(shown);
  placeOnAirNote(width());
}

AudiencePhoto* PlayFrame::makeAudiencePhoto(QWidget* parent) { return new AudiencePhoto(context(), curtain_, parent); }

void PlayFrame::placeOnAirNote(qreal W) {
  const QRect area = stage()->geometry();
  const int margin = qRound(W / 100);
  // QRect::right() is left + width - 1, hence the + 1: a stage at x 10, 700 wide, with W 1000 and
  // a note 100 wide puts the note at x 600.
  onAir_->move(area.right() + 1 - onAir_->width() - margin, area.top() + margin);
  onAir_->raise();
}
