#pragma once

#include <QPointer>

#include <memory>

#include "ui/kit/screen.h"
#include "ui/screens/play/photo_source.h"
#include "ui/screens/play/roulette_state.h"

class AudienceButton;
class AudiencePhoto;
class BlankCurtain;
class OnAirNote;
class HeaderRow;
class PhotoView;
class QLabel;
class RaisedButton;

// The roulette screen both variants share; they differ in their photos and way back.
class RouletteView : public Screen {
  Q_OBJECT
 public:
  RouletteState& state() const { return *state_; }
  HeaderRow* header() const { return header_; }
  PhotoView* photoView() const { return photo_; }
  QLabel* prompt() const { return prompt_; }
  RaisedButton* startStopButton() const { return startStop_; }
  RaisedButton* passButton() const { return pass_; }
  RaisedButton* tooBadButton() const { return tooBad_; }
  BlankCurtain* curtain() const { return curtain_; }
  AudienceButton* audienceButton() const { return tv_; }
  OnAirNote* onAirNote() const { return onAir_; }

  QWidget* makeAudienceView(QWidget* parent) override;
  bool hasAudienceView() const override { return true; }
  void audienceShown(bool shown) override;

 protected:
  RouletteView(AppContext context, std::shared_ptr<PhotoSource> source, std::unique_ptr<RouletteState> state);
  void build(qreal W, qreal H) override;
  QWidget* firstFocus() override;
  bool screenKeyPress(QKeyEvent* e) override;
  virtual void goBack() = 0;

 private:
  void render();
  void decodeAhead();
  void decodeAheadFor(QSize box);

  std::shared_ptr<PhotoSource> source_;
  std::unique_ptr<RouletteState> state_;
  HeaderRow* header_;
  PhotoView* photo_;
  QLabel* prompt_;
  RaisedButton* startStop_;
  RaisedButton* pass_;
  RaisedButton* tooBad_;
  BlankCurtain* curtain_;
  AudienceButton* tv_;
  OnAirNote* onAir_;
  QPointer<AudiencePhoto> audience_;
};
