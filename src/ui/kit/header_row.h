#pragma once

#include <QWidget>

class IconButton;
class QLabel;

// The row at the top of every screen but the home screen: back arrow, centred title, and an
// inert button on the right that reacts like any icon button but does nothing.
class HeaderRow : public QWidget {
  Q_OBJECT
 public:
  HeaderRow(const QString& title, QWidget* parent = nullptr);

  // backIconSize 0 means the default icon size; titlePixelSize is the title's font size.
  void setMetrics(qreal backIconSize, qreal titlePixelSize);

  IconButton* backButton() const { return back_; }
  IconButton* inertButton() const { return inert_; }
  // A small button beside the inert one, placed by the row, which takes it over.
  void setSideButton(QWidget* button);
  QLabel* titleLabel() const { return title_; }

 Q_SIGNALS:
  void backPressed();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void place();
  IconButton* back_;
  QLabel* title_;
  IconButton* inert_;
  QWidget* side_ = nullptr;
};

// The shared press action of every inert button: takes nothing, does nothing.
inline void inertAction() {}
