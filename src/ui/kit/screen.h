#pragma once

#include <QColor>
#include <QWidget>

class Navigator;

// A page of the screen stack. It lays itself out anew from the window's current width W and
// height H at every build: when it is opened and whenever the window is resized while it is on
// top. A covered screen is never shown again, so it is no longer built and lets go of what it
// holds.
class Screen : public QWidget {
  Q_OBJECT
 public:
  explicit Screen(QColor background, QWidget* parent = nullptr);

  void rebuild();
  qreal windowWidth() const { return width(); }
  qreal windowHeight() const { return height(); }
  Navigator* navigator() const;

  // Called once by the navigator when another screen covers this one for good.
  void cover();
  bool isCovered() const { return covered_; }

 protected:
  virtual void build(qreal W, qreal H) = 0;
  // Lets go of decoded data and of loads in progress; the screen is not shown again.
  virtual void release() {}

 private:
  bool covered_ = false;
};
