/*
 * Lets tiles of an edit grid be moved by dragging or by keys, and slides them to their places. The
 * event filter set on each adopted tile and its badge records a press, turns it into a drag once
 * the pointer has gone far enough, and then updates the target slot and has the grid place its
 * tiles again. Positions are remembered in content coordinates, so scrolling does not count as
 * movement. A finished move is only announced by a signal; the starting points left in arrivals_
 * while it is delivered let the tiles of the changed list slide in.
 */
#include "ui/widgets/tile_reorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/kit/icon_button.h"
#include "ui/widgets/edit_grid.h"

namespace {

// Watches every key of the application while a drag lasts: Escape ends the drag wherever the
// keyboard focus is.
class EscapeWatcher : public QObject {
 public:
  EscapeWatcher(QObject* parent, std::function<void()> onEscape) : QObject(parent), onEscape_(std::move(onEscape)) {}
  // Returning true keeps the key press from its usual receiver. The filter is on the application
  // only from begin() to endDrag().
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    onEscape_();
    return true;
  }

 private:
  std::function<void()> onEscape_;
};

}  // namespace

TileReorder::TileReorder(EditGrid* grid)
    : QObject(grid), grid_(grid), escapeWatcher_(new EscapeWatcher(this, [this] { cancel(); })) {
  scrollTimer_.setInterval(16);
  connect(&scrollTimer_, &QTimer::timeout, this, &TileReorder::autoScroll);
}

// The tiles between the old and the new place shift by one to close the gap and open another.
// Dragging 1 to 3 shows tile 2 in slot 1, tile 3 in slot 2 and the dragged one in slot 3; the
// others keep their own.
int TileReorder::slotOf(int k) const {
  if (!isDragging()) return k;
  if (k == dragged_) return target_;
  if (dragged_ < target_ && k > dragged_ && k <= target_) return k - 1;
  if (target_ < dragged_ && k >= target_ && k < dragged_) return k + 1;
  return k;
}

void TileReorder::adopt(EditTile* tile) {
  tile->setFocusPolicy(Qt::TabFocus);
  tile->installEventFilter(this);
  // Mouse events over the badge go to the button, not to the tile, so a drag can start there only
  // if the badge is watched too.
  tile->badge()->installEventFilter(this);
  // Both hashes are keyed by address. A stale entry could be taken for that of a new tile made at
  // the same address.
  connect(tile, &QObject::destroyed, this, [this](QObject* gone) {
    placed_.remove(gone);
    if (QVariantAnimation* a = slides_.take(gone)) a->deleteLater();
  });
}

qreal TileReorder::scrollOffset() const { return grid_->verticalScrollBar()->value(); }

QPointF TileReorder::cellOrigin(int slot) const {
  const qreal side = grid_->cellSide();
  return {(slot % EditGrid::columns) * side, (slot / EditGrid::columns) * side};
}

void TileReorder::place(EditTile* tile, int k) {
  const qreal side = grid_->cellSide();
  if (side != placedSide_) {
    // The cells changed size (the window, or the scroll bar coming or going): every tile goes
    // straight to its new place at its new size; only moves within one layout slide.
    placedSide_ = side;
    // Old places were measured in cells of another size, so they must not serve as starting
    // points.
    placed_.clear();
    for (QVariantAnimation* running : std::as_const(slides_)) {
      running->stop();
      running->deleteLater();
    }
    slides_.clear();
  }
  const QPointF scroll(0, scrollOffset());
  // The dragged tile follows the pointer, keeping the grabbed point under it: a pointer at (250,
  // 130) and a grab at (30, 40) put the corner at (220, 90). Its entry in placed_ is left alone
  // here; endDrag() writes it.
  if (k == dragged_) {
    tile->setGeometry(QRectF(QPointF(pointer_) - grabOffset_, QSizeF(side, side)).toRect());
    tile->raise();
    return;
  }
  const QPointF to = cellOrigin(slotOf(k));
  const auto arrival = arrivals_.constFind(k);
  const auto last = placed_.constFind(tile);
  // Only a tile with no earlier place uses an arrival, that is, one new since the last reset().
  if (arrival != arrivals_.cend() && last == placed_.cend()) {
    tile->resize(QRectF(QPointF(), QSizeF(side, side)).toRect().size());
    slide(tile, *arrival, to);
    tile->raise();
  } else if (last != placed_.cend() && *last != to) {
    // The slide starts from where the tile is at this moment, so a tile redirected in mid-slide
    // does not jump.
    slide(tile, QPointF(tile->pos()) + scroll, to);
  } else if (!slides_.contains(tile)) {
    // Already at its goal, or new without an arrival: it is set down directly, which also moves it
    // along when the grid scrolls. A tile still sliding is left to its animation.
    tile->setGeometry(QRectF(to - scroll, QSizeF(side, side)).toRect());
  }
  placed_[tile] = to;
}

void TileReorder::slide(EditTile* tile, QPointF from, QPointF to) {
  if (QVariantAnimation* running = slides_.take(tile)) running->deleteLater();
  auto* a = new QVariantAnimation(this);
  a->setDuration(slideMs);
  a->setEasingCurve(QEasingCurve::OutCubic);
  a->setStartValue(from);
  a->setEndValue(to);
  QPointer<EditTile> guard(tile);
  // The animation runs in content coordinates, so scrolling meanwhile keeps the tile on course.
  connect(a, &QVariantAnimation::valueChanged, tile, [this, guard](const QVariant& at) {
    if (guard) guard->move((at.toPointF() - QPointF(0, scrollOffset())).toPoint());
  });
  connect(a, &QVariantAnimation::finished, this, [this, a, guard] {
    // A newer slide may have replaced this one for the same tile; its entry must stay.
    if (guard && slides_.value(guard) == a) slides_.remove(guard);
    a->deleteLater();
  });
  slides_.insert(tile, a);
  tile->move((from - QPointF(0, scrollOffset())).toPoint());
  a->start();
}

void TileReorder::reset() {
  if (isDragging()) endDrag();
  // The recorded index belongs to the old list, so a button still held must not start a drag in
  // the new one.
  pressed_ = -1;
  for (QVariantAnimation* a : std::as_const(slides_)) {
    a->stop();
    a->deleteLater();
  }
  slides_.clear();
  // With no places remembered, the next place() sets tiles down directly or uses their arrivals.
  // arrivals_ itself is kept, since a reset in answer to moveRequested still needs it.
  placed_.clear();
}

void TileReorder::chainFocus(const QList<EditTile*>& ordered) {
  if (!anchor_) return;
  QWidget* previous = anchor_;
  for (EditTile* tile : ordered) {
    QWidget::setTabOrder(previous, tile);
    previous = tile;
  }
}

// Climbs the parents, so an event on a badge leads to the tile that holds it; null when the grid
// or the top is reached first.
EditTile* TileReorder::tileOf(QObject* watched) const {
  for (QObject* o = watched; o && o != grid_; o = o->parent())
    if (auto* tile = qobject_cast<EditTile*>(o)) return tile;
  return nullptr;
}

int TileReorder::indexOf(const EditTile* tile) const {
  for (int k = 0; k < grid_->paths().size(); ++k)
    if (grid_->tileAt(k) == tile) return k;
  return -1;
}

bool TileReorder::eventFilter(QObject* watched, QEvent* event) {
  EditTile* tile = tileOf(watched);
  if (!tile) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return mouseEvent(tile, watched, event);
    case QEvent::KeyPress:
      return watched == tile && keyPress(tile, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Only focus that came by Tab scrolls the grid. Focus set for another reason, as after a
      // move or removal, leaves it to the caller to reveal the tile.
      if (watched == tile && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        grid_->reveal(indexOf(tile));
      return false;
    }
    default:
      return false;
  }
}

bool TileReorder::mouseEvent(EditTile* tile, QObject* watched, QEvent* event) {
  auto* me = static_cast<QMouseEvent*>(event);
  const QPoint global = me->globalPosition().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (me->button() == Qt::LeftButton && !isDragging()) {
        // An index of -1 for an unknown tile fails the test in the move case, so no drag comes of
        // it.
        pressed_ = indexOf(tile);
        pressGlobal_ = global;
        grabOffset_ = tile->mapFromGlobal(me->globalPosition());
      }
      // The press is passed on, so that a badge still sees an ordinary click if no drag follows.
      return false;
    case QEvent::MouseMove:
      if (isDragging()) {
        follow(global);
        return true;
      }
      if (pressed_ >= 0 && (me->buttons() & Qt::LeftButton) &&
          (global - pressGlobal_).manhattanLength() >= QApplication::startDragDistance()) {
        begin(tile, watched);
        follow(global);
        return true;
      }
      return false;
    case QEvent::MouseButtonRelease:
      // Other buttons neither end the drag nor reach the widgets while it lasts.
      if (me->button() != Qt::LeftButton) return isDragging();
      pressed_ = -1;
      if (!isDragging()) return false;
      finish();
      return true;
    default:
      // The second press of a double click ends up here, so it never sets pressed_ and cannot
      // start a drag.
      return isDragging();
  }
}

void TileReorder::begin(EditTile* tile, QObject* pressed) {
  dragged_ = pressed_;
  // The target starts at the tile's own slot, so nothing gives way until follow() computes a new
  // one.
  target_ = dragged_;
  pressed_ = -1;
  // The press turned into a drag: a badge under it must not remove its photo on release.
  if (auto* button = qobject_cast<QAbstractButton*>(pressed)) button->setDown(false);
  auto* shadow = new QGraphicsDropShadowEffect(tile);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 110));
  tile->setGraphicsEffect(shadow);
  // Installed last and taken off in endDrag(), which every way out of a drag goes through.
  qApp->installEventFilter(escapeWatcher_);
}

void TileReorder::follow(QPoint global) {
  pointer_ = grid_->viewport()->mapFromGlobal(global);
  target_ = slotAt(pointer_);
  // The timer is only started here; autoScroll() stops it when there is nothing more to scroll.
  if (autoScrollStep() != 0 && !scrollTimer_.isActive()) scrollTimer_.start();
  grid_->placeTiles();
}

// Any point gives a valid slot while there are photos. If columns is 4, with a side of 100 and 10
// photos, content point (350, 250) is row 2, column 3, slot 11, which is clamped to 9. Floor
// rather than truncation keeps points left of or above the grid negative until they are clamped.
int TileReorder::slotAt(QPointF p) const {
  const qreal side = grid_->cellSide();
  const int n = int(grid_->paths().size());
  if (side <= 0 || n == 0) return 0;
  const QPointF c = p + QPointF(0, scrollOffset());
  const int col = std::clamp(int(std::floor(c.x() / side)), 0, EditGrid::columns - 1);
  const int row = std::max(0, int(std::floor(c.y() / side)));
  return std::clamp(row * EditGrid::columns + col, 0, n - 1);
}

int TileReorder::autoScrollStep() const {
  // Faster the deeper the pointer is in the band along the edge, and fastest beyond it.
  const qreal side = grid_->cellSide();
  // With a side of 150 the band is 50 pixels and the largest step 15. A pointer at y = 25 is half
  // deep, giving -7.5, rounded to -8; at y = -10 the depth is capped and the step is -15.
  const qreal band = std::max<qreal>(24, side / 3);
  const qreal maxStep = std::max<qreal>(4, side / 10);
  const qreal y = pointer_.y();
  const qreal h = grid_->viewport()->height();
  qreal depth = 0;
  if (y < band) depth = -std::min<qreal>(1, (band - y) / band);
  else if (y > h - band) depth = std::min<qreal>(1, (y - (h - band)) / band);
  return int(std::lround(depth * maxStep));
}

void TileReorder::autoScroll() {
  QScrollBar* bar = grid_->verticalScrollBar();
  const int step = autoScrollStep();
  const int before = bar->value();
  if (isDragging() && step != 0) bar->setValue(before + step);
  // An unchanged value means the bar has reached its end or the pointer has left the bands. The
  // next pointer move starts the timer again if needed.
  if (!isDragging() || bar->value() == before) {
    scrollTimer_.stop();
    return;
  }
  // The grid moved under a pointer that stayed put: the place it points at changed.
  target_ = slotAt(pointer_);
  grid_->placeTiles();
}

void TileReorder::endDrag() {
  scrollTimer_.stop();
  qApp->removeEventFilter(escapeWatcher_);
  // The tile must be looked up before dragged_ is cleared below. Setting a null effect also
  // deletes the shadow.
  if (EditTile* tile = grid_->tileAt(dragged_)) {
    tile->setGraphicsEffect(nullptr);
    // From where it was let go, so that place() slides it rather than jumping.
    placed_[tile] = QPointF(tile->pos()) + QPointF(0, scrollOffset());
  }
  dragged_ = -1;
}

void TileReorder::finish() {
  // Both indices and the drop point are taken before endDrag(), which forgets the dragged index.
  const int from = dragged_;
  const int to = target_;
  EditTile* tile = grid_->tileAt(from);
  const QPointF letGo = tile ? QPointF(tile->pos()) + QPointF(0, scrollOffset()) : cellOrigin(to);
  endDrag();
  // Dropped on its own slot, the tile slides home and no move is asked for.
  if (from == to) {
    grid_->placeTiles();
    return;
  }
  // Keyed by the new index, because the list will hold the photo there when its tile is placed.
  arrivals_.insert(to, letGo);
  Q_EMIT moveRequested(from, to);
  // The entries serve only a list changed while the signal is being delivered; left over, they
  // would make unrelated tiles slide in later.
  arrivals_.clear();
}

void TileReorder::cancel() {
  if (!isDragging()) return;
  endDrag();
  // With the drag over, slotOf() gives each tile its own index again, so the ones that made way
  // slide back.
  grid_->placeTiles();
}

bool TileReorder::keyPress(EditTile* tile, QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) return removeByKey(tile, event);
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) return tabToNeighbour(tile, event);
  // Control alone is accepted, but the keypad flag is ignored because arrow keys can carry it.
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) return false;
  const int from = indexOf(tile);
  const int to = from + (event->key() == Qt::Key_Left ? -1 : 1);
  // A move past either end or during a drag is swallowed rather than passed on to other handlers.
  if (from < 0 || isDragging() || to < 0 || to >= grid_->paths().size()) return true;
  // A move by one place is a swap, so both tiles get a start: moving 2 to the right has the new
  // tile 3 come from cell 2 and the new tile 2 from cell 3.
  arrivals_.insert(to, cellOrigin(from));
  arrivals_.insert(from, cellOrigin(to));
  Q_EMIT moveRequested(from, to);
  arrivals_.clear();
  grid_->reveal(to);
  // The tile that had the focus may be gone after the signal, so the one now at the new index is
  // looked up afresh.
  if (EditTile* moved = grid_->tileAt(to)) moved->setFocus(Qt::OtherFocusReason);
  return true;
}

bool TileReorder::removeByKey(EditTile* tile, QKeyEvent* event) {
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  const int k = indexOf(tile);
  // Repeats are swallowed, so holding the key down removes one photo and not a whole run.
  if (k < 0 || isDragging() || event->isAutoRepeat()) return true;
  // As the badge does; the list is shown anew, and the keyboard goes on to the photo that took
  // the removed one's place, or to the one before it when the last went.
  Q_EMIT grid_->removeRequested(k);
  // Counted after the signal, when the list may have become shorter.
  const int count = int(grid_->paths().size());
  if (count == 0) {
    if (anchor_) anchor_->setFocus(Qt::OtherFocusReason);
    return true;
  }
  // Removing index 4 of 5 leaves 4 photos and goes to 3; removing index 1 stays at 1, now the
  // following photo.
  const int next = std::min(k, count - 1);
  grid_->reveal(next);
  if (EditTile* focused = grid_->tileAt(next)) focused->setFocus(Qt::OtherFocusReason);
  return true;
}

bool TileReorder::tabToNeighbour(EditTile* tile, QKeyEvent* event) {
  // Tiles still sliding after a move go to their places first, where the screen's reading order
  // looks for them; from photo to photo Tab goes in list order, scrolling as needed.
  const QList<QVariantAnimation*> sliding = slides_.values();
  // Jumping to the end fires finished, whose handler takes the entry out of slides_; that is why
  // the loop runs over a copy.
  for (QVariantAnimation* a : sliding) a->setCurrentTime(a->duration());
  const bool next = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
  const int to = indexOf(tile) + (next ? 1 : -1);
  // Before the first photo or after the last, the key is left to Qt's own focus chain, which leads
  // out of the tiles.
  if (indexOf(tile) < 0 || to < 0 || to >= grid_->paths().size()) return false;
  grid_->reveal(to);
  EditTile* neighbour = grid_->tileAt(to);
  if (!neighbour) return false;
  neighbour->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}
