#pragma once

#include <QPointer>

#include "ui/kit/screen.h"
#include "ui/screens/play/photo_source.h"

class AudienceButton;
class HeaderRow;
class OnAirNote;
class ShowGrid;

// Every photo of a set at once, five to a row; the two variants differ in photos and way back.
class AllImagesView : public Screen {
  Q_OBJECT
 public:
  HeaderRow* header() const { return header_; }
  ShowGrid* grid() const { return grid_; }
  AudienceButton* audienceButton() const { return tv_; }
  OnAirNote* onAirNote() const { return onAir_; }

  QWidget* makeAudienceView(QWidget* parent) override;
  bool hasAudienceView() const override { return true; }
  void audienceShown(bool shown) override;

 protected:
  AllImagesView(AppContext context, const PhotoSource& source);
  void build(qreal W, qreal H) override;
  QWidget* firstFocus() override;
  bool screenKeyPress(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void goBack() = 0;

 private:
  HeaderRow* header_;
  ShowGrid* grid_;
  AudienceButton* tv_;
  OnAirNote* onAir_;
  QPointer<ShowGrid> audience_;
};
