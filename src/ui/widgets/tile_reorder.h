#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QTimer>

class QKeyEvent;
class QVariantAnimation;
class EditGrid;
class EditTile;

// Moving photos within the editors' grid. A press on a tile that moves further than the
// platform's drag distance picks the tile up: it follows the pointer, the other tiles slide aside
// to show where it would land, the grid scrolls while the pointer is near its top or bottom edge,
// releasing puts it there and Escape puts everything back. A shorter press is an ordinary click,
// so the remove badge still removes. With a tile focused, Ctrl+Left and Ctrl+Right move it one
// place, and Delete or BackSpace removes it. The grid only asks for moves and removals; the list
// itself is changed by whoever owns it.
class TileReorder : public QObject {
  Q_OBJECT
 public:
  static constexpr int slideMs = 150;

  explicit TileReorder(EditGrid* grid);

  bool isDragging() const { return dragged_ >= 0; }
  // The photo being dragged, and the place it would take if released now; -1 without a drag.
  int draggedIndex() const { return dragged_; }
  int targetIndex() const { return isDragging() ? target_ : -1; }
  // The cell in which tile k is shown: its own, or during a drag the one it gives way to.
  int slotOf(int k) const;
  // True while some tile is still sliding to its place.
  bool isSliding() const { return !slides_.isEmpty(); }

  // A tile just made for entry k: it takes focus by Tab and reports presses and keys here.
  void adopt(EditTile* tile);
  // Puts tile k where it belongs now.
  void place(EditTile* tile, int k);
  // The grid shows a new list: a drag in progress ends without a move, slides stop.
  void reset();
  // Tab goes from `anchor` through the made tiles in list order, then on as before.
  void setFocusAnchor(QWidget* anchor) { anchor_ = anchor; }
  void chainFocus(const QList<EditTile*>& ordered);

 Q_SIGNALS:
  void moveRequested(int from, int to);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EditTile* tileOf(QObject* watched) const;
  int indexOf(const EditTile* tile) const;
  bool mouseEvent(EditTile* tile, QObject* watched, QEvent* event);
  bool keyPress(EditTile* tile, QKeyEvent* event);
  bool removeByKey(EditTile* tile, QKeyEvent* event);
  bool tabToNeighbour(EditTile* tile, QKeyEvent* event);
  void begin(EditTile* tile, QObject* pressed);
  void follow(QPoint global);
  void finish();
  void cancel();
  void endDrag();
  void autoScroll();
  int autoScrollStep() const;
  int slotAt(QPointF viewportPoint) const;
  QPointF cellOrigin(int slot) const;  // in content coordinates: scrolling leaves it alone
  qreal scrollOffset() const;
  void slide(EditTile* tile, QPointF from, QPointF to);

  EditGrid* grid_;
  QObject* escapeWatcher_;
  // The cell side of the last placement.
  qreal placedSide_ = -1;
  QPointer<QWidget> anchor_;
  int pressed_ = -1;  // the tile under a press that may still become a drag
  QPoint pressGlobal_;
  QPointF grabOffset_;  // where in the tile the pointer holds it
  int dragged_ = -1;
  int target_ = -1;
  QPoint pointer_;  // the last pointer position, in the viewport
  QTimer scrollTimer_;
  QHash<QObject*, QPointF> placed_;  // where each tile was last sent, in content coordinates
  QHash<QObject*, QVariantAnimation*> slides_;
  // Where the tiles of a move just asked for slide in from, by their new index, once the grid
  // shows the changed list.
  QHash<int, QPointF> arrivals_;
};
