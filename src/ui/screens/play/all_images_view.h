#pragma once

#include "ui/kit/screen.h"
#include "ui/screens/play/photo_source.h"

class HeaderRow;
class ShowGrid;

// Every photo of a set at once, five to a row; the two variants differ in photos and way back.
class AllImagesView : public Screen {
  Q_OBJECT
 public:
  HeaderRow* header() const { return header_; }
  ShowGrid* grid() const { return grid_; }

 protected:
  AllImagesView(AppContext context, const PhotoSource& source);
  void build(qreal W, qreal H) override;
  QWidget* firstFocus() override;
  bool screenKeyPress(QKeyEvent* e) override;
  virtual void goBack() = 0;

 private:
  HeaderRow* header_;
  ShowGrid* grid_;
};
