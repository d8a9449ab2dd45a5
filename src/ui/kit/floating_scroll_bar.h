#pragma once

#include <QScrollBar>

#include <functional>

class QAbstractScrollArea;

// A vertical scroll bar that floats over the right edge of a scroll area. Content that fits keeps
// the area's whole width; content that scrolls is laid out in the width left of the bar, so no
// badge, picture edge or card lies under it. It mirrors the area's own bar, which stays hidden,
// and shows only while there is something to scroll.
class FloatingScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit FloatingScrollBar(QAbstractScrollArea* area);

  // Sets the area's own bar for content of this height, a page per viewport height and the given
  // single step, and takes the steps over.
  void setContentHeight(int contentHeight, int singleStep);

  // For content whose height follows the width it is laid out in: chooses that width (the whole
  // viewport while the content fits at it, else the part left of the bar), sets the range and
  // steps for it, and gives the width back.
  int fitContent(const std::function<int(int width)>& heightFor, const std::function<int(int width)>& stepFor);
  // fitContent for `count` square cells in `columns` columns sharing the width; a step is a
  // quarter of a cell.
  void fitSquareCells(qsizetype count, int columns);
  // The width chosen by the last fitContent, or the viewport's before the first.
  int contentWidth() const;
  // The bar's thickness: what content keeps clear of while it scrolls.
  int extent() const;
  // For content that is scrolled from elsewhere (a view that follows another): the bar never
  // shows, and the content takes the whole width.
  void keepHidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Takes over the page and single steps of the area's bar, which change without a signal.
  void syncSteps();
  void place();
  bool keptHidden_ = false;

  QAbstractScrollArea* area_;
  int contentWidth_ = -1;
};
