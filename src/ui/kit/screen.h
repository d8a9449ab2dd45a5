#pragma once

#include <QColor>
#include <QWidget>

#include "platform/system/app_context.h"

class Navigator;

// A page of the screen stack. It lays itself out anew from the window's current width W and
// height H at every build: when it is opened and whenever the window is resized while it is on
// top. A covered screen is never shown again, so it is no longer built and lets go of what it
// holds.
class Screen : public QWidget {
  Q_OBJECT
 public:
  // `context` is what the screen, its widgets and the screens it opens use of the app's services.
  Screen(QColor background, AppContext context, QWidget* parent = nullptr);
  const AppContext& context() const { return context_; }

  void rebuild();
  Navigator* navigator() const;

  // Puts the focus on the screen's first useful control; the navigator calls it as the screen opens.
  void focusFirst();
  // The controls that Tab visits, in reading order: top to bottom, then left to right.
  QList<QWidget*> tabStops() const;

  // Called once by the navigator when another screen covers this one for good.
  void cover();
  bool isCovered() const { return covered_; }

  // The guests' part of this screen on the audience view (a TV): a new widget under `parent`,
  // kept in step with this screen; nullptr when the guests see the app's title only. Made anew
  // whenever the view opens or this screen comes on top.
  virtual QWidget* makeAudienceView(QWidget* /*parent*/) { return nullptr; }
  // Whether F5 opens the audience view here.
  virtual bool hasAudienceView() const { return false; }
  // The audience view opened (or this screen came on top while it is open), or it closed.
  virtual void audienceShown(bool /*shown*/) {}

 protected:
  virtual void build(qreal W, qreal H) = 0;
  // Lets go of decoded data and of loads in progress; the screen is not shown again.
  virtual void release() {}
  // The control that has the focus when the screen opens: by default the first in reading order.
  virtual QWidget* firstFocus() { return tabStops().value(0, nullptr); }
  // Keys that act wherever the focus is on this screen, before the focused control sees them.
  // True when the key was taken.
  virtual bool screenKeyPress(QKeyEvent*) { return false; }
  // Tab goes round this screen's own controls in reading order, also those made after the screen.
  bool focusNextPrevChild(bool next) override;

 private:
  friend class ScreenKeys;

  const AppContext context_;
  bool covered_ = false;
};
