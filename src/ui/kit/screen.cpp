#include "ui/kit/screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

#include <utility>

#include "ui/kit/audience.h"
#include "ui/kit/focus_look.h"
#include "ui/kit/navigator.h"
#include "ui/kit/photo_view.h"

// Hands every key press inside a screen to the screen first. A key that a control ignores is
// sent on to its parents, so one press may pass here more than once; a screen takes it or not.
class ScreenKeys : public QObject {
 public:
  static void ensure() {
    // Owned by the application, so it goes with it and a later application gets its own.
    static QPointer<QObject> current;
    if (current) return;
    current = new ScreenKeys;
    current->setParent(qApp);
    qApp->installEventFilter(current);
  }

  // F5 opens the audience view on a play screen and closes it anywhere; Escape closes it.
  static bool audienceKey(Screen* screen, QKeyEvent* e) {
    if (e->modifiers() != Qt::NoModifier || e->isAutoRepeat()) return false;
    Navigator* navigator = Navigator::of(screen);
    if (!navigator) return false;
    Audience* audience = navigator->audience();
    if (e->key() == Qt::Key_F5 && (audience->isOpen() || screen->hasAudienceView())) {
      audience->toggle();
      return true;
    }
    if (e->key() == Qt::Key_Escape && audience->isOpen()) {
      audience->close();
      return true;
    }
    return false;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
      if (auto* screen = qobject_cast<Screen*>(w)) return audienceKey(screen, static_cast<QKeyEvent*>(event)) || screen->screenKeyPress(static_cast<QKeyEvent*>(event));
      if (w->isWindow()) break;
    }
    return false;
  }
};

Screen::Screen(QColor background, AppContext context, QWidget* parent) : QWidget(parent), context_(context) {
  // Screens are opaque pages: the one beneath must never show through.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, background);
  setPalette(pal);
  ScreenKeys::ensure();
  focus_look::startWatching();
}

void Screen::rebuild() { build(width(), height()); }

void Screen::focusFirst() {
  QWidget* first = firstFocus();
  (first && first->isEnabled() ? first : this)->setFocus(Qt::OtherFocusReason);
}

namespace {

// Top to bottom, then left to right, by where each control sits on the screen.
QList<QWidget*> inReadingOrder(const QWidget* screen, const QList<QWidget*>& controls) {
  QList<std::pair<QPoint, QWidget*>> placed;
  for (QWidget* w : controls) placed.append({w->mapTo(screen, QPoint(0, 0)), w});
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
  });
  QList<QWidget*> ordered;
  for (const auto& p : std::as_const(placed)) ordered.append(p.second);
  return ordered;
}

}  // namespace

QList<QWidget*> Screen::tabStops() const {
  QList<QWidget*> stops;
  for (QWidget* w : findChildren<QWidget*>()) {
    // A scroll bar is worked by the wheel and the page keys, not visited.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled() && !qobject_cast<QScrollBar*>(w))
      stops.append(w);
  }
  return inReadingOrder(this, stops);
}

bool Screen::focusNextPrevChild(bool next) {
  QList<QWidget*> stops = tabStops();
  if (stops.isEmpty()) return true;
  // A control that is being disabled hands the focus on from its own place.
  QWidget* current = window()->focusWidget();
  if (current && current != this && isAncestorOf(current) && !stops.contains(current))
    stops = inReadingOrder(this, stops << current);
  const qsizetype at = stops.indexOf(current);
  const qsizetype n = stops.size();
  qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
  if (stops[to] == current && n > 1) to = (to + (next ? 1 : n - 1)) % n;
  if (stops[to] == current) return true;
  stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void Screen::cover() {
  if (std::exchange(covered_, true)) return;
  release();
  // A photo on show is a full-screen picture outside the loader's cache budget once the cache
  // moves on; a hundred covered play screens would hold a hundred of them.
  for (PhotoView* view : findChildren<PhotoView*>()) view->dropImage();
}

Navigator* Screen::navigator() const { return Navigator::of(this); }
