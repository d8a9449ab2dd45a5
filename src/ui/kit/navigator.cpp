#include "ui/kit/navigator.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/debug_console.h"
#include "ui/kit/screen.h"

namespace {

// Ease-in-out: the cubic Bezier through (0,0) and (1,1) with control points (0.42,0), (0.58,1).
QEasingCurve backSlideCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  return curve;
}

// The dimmed layer behind a dialog; it keeps the dialog centred.
class DialogBarrier : public QWidget {
 public:
  DialogBarrier(QWidget* dialog, bool dismissible, Navigator* nav)
      : QWidget(nav), dialog_(dialog), dismissible_(dismissible), nav_(nav) {
    dialog->setParent(this);
  }
  QWidget* dialog() const { return dialog_; }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x8A)); }
  void resizeEvent(QResizeEvent*) override {
    dialog_->adjustSize();
    QRect r(QPoint(), dialog_->size().boundedTo(size() - QSize(80, 48)));
    r.moveCenter(rect().center());
    dialog_->setGeometry(r);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (dismissible_ && !dialog_->geometry().contains(e->position().toPoint())) nav_->removeDialog(dialog_);
  }

 private:
  QWidget* dialog_;
  bool dismissible_;
  Navigator* nav_;
};

}  // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent) {}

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
  placeAt(screen, motion == Motion::None ? 1.0 : 0.0, motion);
  screen->show();
  screen->raise();
  screen->setFocus();
  if (motion == Motion::None) {
    hideCovered();
    return;
  }
  auto* anim = new QVariantAnimation(this);
  anim->setStartValue(0.0);
  anim->setEndValue(1.0);
  anim->setDuration(transitionMs);  // progress runs linearly in time; the curve is applied per frame
  QPointer<Screen> page(screen);
  connect(anim, &QVariantAnimation::valueChanged, this, [this, page, motion](const QVariant& v) {
    if (page) placeAt(page, v.toReal(), motion);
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
  barrier->show();
  barrier->raise();
  dialog->setFocus();
}

void Navigator::removeDialog(QWidget* dialog) {
  for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
    auto* barrier = dynamic_cast<DialogBarrier*>(entries_[i].widget.data());
    if (entries_[i].kind == Kind::Dialog && barrier && barrier->dialog() == dialog) {
      entries_.removeAt(i);
      barrier->hide();
      barrier->deleteLater();
      return;
    }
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
