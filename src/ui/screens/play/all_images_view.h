#pragma once

#include <QPointer>

#include "ui/screens/play/photo_source.h"
#include "ui/screens/play/play_frame.h"

class ShowGrid;

// Every photo of a set at once, five to a row; the two variants differ in photos and way back.
class AllImagesView : public PlayFrame {
  Q_OBJECT
 public:
  ShowGrid* grid() const { return grid_; }

  QWidget* makeAudienceView(QWidget* parent) override;

 protected:
  AllImagesView(AppContext context, const PhotoSource& source);
  QWidget* stage() const override;
  void buildStage(const QRectF& below, qreal W, qreal H) override;
  QWidget* firstFocus() override;
  bool playKeyPress(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ShowGrid* grid_;
  QPointer<ShowGrid> audience_;
};
