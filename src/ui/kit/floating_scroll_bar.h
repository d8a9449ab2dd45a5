#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

// A vertical scroll bar that floats over the right edge of a scroll area instead of narrowing its
// content, so rows and cells keep the area's whole width. It mirrors the area's own bar, which
// stays hidden, and shows only while there is something to scroll.
class FloatingScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit FloatingScrollBar(QAbstractScrollArea* area);

  // Sets the area's own bar for content of this height, a page per viewport height and the given
  // single step, and takes the steps over.
  void setContentHeight(int contentHeight, int singleStep);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Takes over the page and single steps of the area's bar, which change without a signal.
  void syncSteps();
  void place();

  QAbstractScrollArea* area_;
};
