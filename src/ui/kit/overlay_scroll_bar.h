#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

// A vertical scroll bar that floats over the right edge of a scroll area instead of narrowing
// it, so cells that divide the width keep all of it. It mirrors the area's own (hidden) bar.
class OverlayScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit OverlayScrollBar(QAbstractScrollArea* area);
  // Call from the area's resizeEvent and after its steps change.
  void place();

 private:
  QAbstractScrollArea* area_;
};
