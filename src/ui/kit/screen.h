#pragma once

#include <QColor>
#include <QWidget>

class Navigator;

// A page of the screen stack. It lays itself out anew from the window's current width W and
// height H at every build: when it is opened and whenever the window is resized, covered or not.
class Screen : public QWidget {
  Q_OBJECT
 public:
  explicit Screen(QColor background, QWidget* parent = nullptr);

  void rebuild();
  qreal windowWidth() const { return width(); }
  qreal windowHeight() const { return height(); }
  Navigator* navigator() const;

 protected:
  virtual void build(qreal W, qreal H) = 0;
};
