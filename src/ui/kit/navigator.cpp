#include "ui/kit/navigator.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

#include "platform/system/debug_console.h"
#include "ui/kit/audience.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/elevation.h"
#include "ui/kit/screen.h"

namespace {

// Ease-in-out: the cubic Bezier through (0,0) and (1,1) with control points (0.42,0), (0.58,1).
QEasingCurve backSlideCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  return curve;
}

}  // namespace

// The dimmed layer behind a dialog; it keeps the dialog centred, as high as its text needs at
// the width it gets, and the keyboard inside it.
class DialogBarrier : public QWidget {
 public:
  DialogBarrier(QWidget* dialog, bool dismissible, Navigator* nav)
      : QWidget(nav), dialog_(dialog), dismissible_(dismissible), nav_(nav) {
    dialog->setParent(this);
  }
  QWidget* dialog() const { return dialog_; }

  // The controls that Tab visits, in the dialog's focus order.
  QList<QWidget*> focusStops() const {
    QList<QWidget*> stops;
    for (QWidget* w = dialog_->nextInFocusChain(); w && w != dialog_; w = w->nextInFocusChain()) {
      if (!dialog_->isAncestorOf(w)) break;
      // A scrolling text's bar is worked by the arrow and page keys, not visited.
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog_) && w->isEnabled() && !qobject_cast<QScrollBar*>(w) &&
          !stops.contains(w))
        stops.append(w);
    }
    return stops;
  }

  void focusFirst() {
    const QList<QWidget*> stops = focusStops();
    (stops.isEmpty() ? static_cast<QWidget*>(this) : stops.first())->setFocus(Qt::OtherFocusReason);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
    // The card's shadow is painted here, once, rather than by the card: the card's own repaints
    // (a progress bar's steps) then never blur it again.
    if (qobject_cast<DialogCard*>(dialog_) && dialog_->isVisible())
      paintSurfaceShadow(p, QRectF(dialog_->geometry()), DialogCard::elevation, DialogCard::cornerRadius);
  }
  void resizeEvent(QResizeEvent*) override {
    const QSize room = (size() - QSize(80, 48)).expandedTo(QSize(0, 0));
    const int width = std::min(dialog_->sizeHint().width(), room.width());
    const int height = dialog_->hasHeightForWidth() ? dialog_->heightForWidth(width) : dialog_->sizeHint().height();
    QRect r(0, 0, width, std::min(height, room.height()));
    r.moveCenter(rect().center());
    dialog_->setGeometry(r);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (!dialog_->geometry().contains(e->position().toPoint())) dismiss();
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Escape is the click outside the dialog: it closes only a dialog that such a click closes.
    if (e->key() == Qt::Key_Escape && dismissible_) {
      dismiss();
      return;
    }
    QWidget::keyPressEvent(e);
  }
  // Tab and Shift+Tab go round the dialog's own controls and never reach the screen beneath.
  bool focusNextPrevChild(bool next) override {
    const QList<QWidget*> stops = focusStops();
    if (stops.isEmpty()) return true;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype n = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

 private:
  void dismiss() {
    if (dismissible_) nav_->removeDialog(dialog_);
  }

  QWidget* dialog_;
  bool dismissible_;
  Navigator* nav_;
};

Navigator::Navigator(QWidget* parent) : QWidget(parent), audience_(new Audience(this)) {
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    keepFocusInDialog(now);
    keepFocusOnTop(now);
  });
  qApp->installEventFilter(this);
}

// Before QWidget's own destructor, whose clearing of the focus would otherwise call back into a
// navigator that is already half gone.
Navigator::~Navigator() { disconnect(focusWatch_); }

DialogBarrier* Navigator::topDialog() const {
  if (entries_.isEmpty() || entries_.last().kind != Kind::Dialog) return nullptr;
  return static_cast<DialogBarrier*>(entries_.last().widget.data());
}

QWidget* Navigator::topScreen() const {
  for (qsizetype i = entries_.size() - 1; i >= 0; --i)
    if (entries_[i].kind == Kind::Screen) return entries_[i].widget;
  return nullptr;
}

qsizetype Navigator::entryHolding(const QWidget* widget) const {
  for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
    const QWidget* entry = entries_[i].widget;
    if (entry && (entry == widget || entry->isAncestorOf(widget))) return i;
  }
  return -1;
}

void Navigator::keepFocusOnTop(QWidget* now) {
  // A screen that is being left, or lies beneath, never keeps the keyboard: a second press on a
  // button of a screen that is sliding away would otherwise leave the focus there, and the keys
  // would go to a screen nobody sees.
  if (!now || entries_.isEmpty()) return;
  const qsizetype holder = entryHolding(now);
  if (holder < 0 || holder == entries_.size() - 1) return;
  if (DialogBarrier* barrier = topDialog()) return barrier->focusFirst();
  if (auto* screen = qobject_cast<Screen*>(top())) screen->focusFirst();
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
  // Presses meant for a screen that is being left or lies beneath go nowhere: a double press on a
  // button that moves to another screen makes one move, not two.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel: {
      if (entries_.size() < 2 || !watched->isWidgetType()) break;
      const auto* target = static_cast<const QWidget*>(watched);
      if (!isAncestorOf(target)) break;
      const qsizetype holder = entryHolding(target);
      if (holder >= 0 && holder < entries_.size() - 1) return true;
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void Navigator::keepFocusInDialog(QWidget* now) {
  // While a dialog is on top, focus that lands anywhere else in this window (a screen beneath
  // asking for it, say) goes back into the dialog.
  DialogBarrier* barrier = topDialog();
  if (!barrier || !now || now == barrier || barrier->isAncestorOf(now) || now->window() != window()) return;
  barrier->focusFirst();
}

Navigator* Navigator::of(const QWidget* widget) {
  for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget())
    if (auto* nav = qobject_cast<Navigator*>(w)) return nav;
  return nullptr;
}

void Navigator::addRoute(const QString& name, ScreenFactory factory) { routes_.insert(name, std::move(factory)); }

void Navigator::showFirst(Screen* screen) { pushScreen(screen, Motion::None); }

void Navigator::pushNamed(const QString& route) {
  const auto it = routes_.constFind(route);
  if (it == routes_.constEnd()) {
    debug_console::print(QStringLiteral("Could not find a route named ") + route);
    return;
  }
  push((*it)());
}

void Navigator::push(Screen* screen) { pushScreen(screen, Motion::Forward); }

void Navigator::pushBackSlide(Screen* screen) { pushScreen(screen, Motion::BackSlide); }

void Navigator::pushScreen(Screen* screen, Motion motion) {
  finishTransition();
  screen->setParent(this);
  screen->setGeometry(rect());
  builtSize_ = size();
  entries_.append({screen, Kind::Screen});
  screen->rebuild();
  // The standard move draws its first frame at once, where the animation's first tick would put
  // the page, instead of a tick later: the new page starts to come in as soon as it is pushed.
  // The move still ends 300 ms after the push, and no tick puts the page back behind that frame.
  const qreal firstFrame = motion == Motion::Forward ? frameMs / transitionMs : 0.0;
  placeAt(screen, motion == Motion::None ? 1.0 : firstFrame, motion);
  screen->show();
  screen->raise();
  screen->focusFirst();
  audience_->topChanged();
  if (motion == Motion::None) {
    hideCovered();
    return;
  }
  auto* anim = new QVariantAnimation(this);
  anim->setStartValue(0.0);
  anim->setEndValue(1.0);
  anim->setDuration(transitionMs);  // progress runs linearly in time; the curve is applied per frame
  QPointer<Screen> page(screen);
  connect(anim, &QVariantAnimation::valueChanged, this, [this, page, motion, firstFrame](const QVariant& v) {
    if (page) placeAt(page, std::max(v.toReal(), firstFrame), motion);
  });
  connect(anim, &QVariantAnimation::finished, this, [this, page, motion] {
    if (page) placeAt(page, 1.0, motion);
    hideCovered();
  });
  transition_ = anim;
  anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::placeAt(QWidget* page, qreal t, Motion motion) {
  const QRect full = rect();
  if (motion == Motion::BackSlide) {
    static const QEasingCurve curve = backSlideCurve();
    const qreal dx = (-1.0 + curve.valueForProgress(t)) * full.width();
    page->setGeometry(full.translated(qRound(dx), 0));
    return;
  }
  if (motion == Motion::Forward) {
    // The standard move: the new page comes in from the right and decelerates into place. It is
    // moved, never composited, so pages with shadows inside draw as they always do.
    static const QEasingCurve curve(QEasingCurve::OutCubic);
    page->setGeometry(full.translated(qRound((1.0 - curve.valueForProgress(t)) * full.width()), 0));
    return;
  }
  page->setGeometry(full);
}

void Navigator::finishTransition() {
  if (transition_) transition_->setCurrentTime(transition_->duration());
}

void Navigator::hideCovered() {
  // Everything beneath the topmost screen is covered, but a dialog lets its screen show through.
  int topScreen = int(entries_.size()) - 1;
  while (topScreen > 0 && entries_[topScreen].kind == Kind::Dialog) --topScreen;
  for (int i = 0; i < topScreen; ++i) {
    QWidget* covered = entries_[i].widget;
    if (!covered) continue;
    covered->hide();
    if (auto* screen = qobject_cast<Screen*>(covered)) screen->cover();
  }
}

void Navigator::pushDialog(QWidget* dialog, bool dismissOnOutsideClick) {
  finishTransition();
  auto* barrier = new DialogBarrier(dialog, dismissOnOutsideClick, this);
  barrier->setGeometry(rect());
  entries_.append({barrier, Kind::Dialog});
  entries_.last().focusBefore = QApplication::focusWidget();
  barrier->show();
  barrier->raise();
  barrier->focusFirst();
}

void Navigator::removeDialog(QWidget* dialog) {
  for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
    auto* barrier = entries_[i].kind == Kind::Dialog ? static_cast<DialogBarrier*>(entries_[i].widget.data()) : nullptr;
    if (barrier && barrier->dialog() == dialog) {
      const QPointer<QWidget> focusBefore = entries_[i].focusBefore;
      const bool wasOnTop = i == entries_.size() - 1;
      entries_.removeAt(i);
      barrier->hide();
      barrier->deleteLater();
      if (wasOnTop) restoreFocus(focusBefore);
      return;
    }
  }
}

void Navigator::restoreFocus(QWidget* before) {
  // Back where the keyboard was before the dialog opened, if that is still on show; otherwise
  // into whatever is now on top.
  if (DialogBarrier* barrier = topDialog()) {
    if (before && barrier->isAncestorOf(before) && before->isVisible()) {
      before->setFocus(Qt::OtherFocusReason);
    } else {
      barrier->focusFirst();
    }
    return;
  }
  QWidget* screen = topScreen();
  if (before && before->isVisible() && (!screen || screen == before || screen->isAncestorOf(before))) {
    before->setFocus(Qt::OtherFocusReason);
  } else if (auto* page = qobject_cast<Screen*>(screen)) {
    page->focusFirst();
  } else if (screen) {
    screen->setFocus(Qt::OtherFocusReason);
  }
}

void Navigator::resizeEvent(QResizeEvent* e) {
  // Screens are built for a window size; a resize that ends at the size they have changes nothing.
  if (e->size() == builtSize_) return;
  builtSize_ = e->size();
  finishTransition();
  for (const Entry& e : std::as_const(entries_)) {
    auto* screen = qobject_cast<Screen*>(e.widget.data());
    // Covered screens are never shown again: building them would only cost time and memory.
    if (!e.widget || (screen && screen->isCovered())) continue;
    e.widget->setGeometry(rect());
    if (screen) screen->rebuild();
  }
}
