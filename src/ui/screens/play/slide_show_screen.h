#pragma once

#include <QPointer>

#include <memory>

#include "ui/kit/screen.h"
#include "ui/screens/play/photo_source.h"
#include "ui/screens/play/slide_show_state.h"

class AudienceButton;
class AudiencePhoto;
class BlankCurtain;
class HeaderRow;
class OnAirNote;
class PhotoView;
class RaisedButton;

// The slide-show screen both variants share; they differ in their photos and where they lead.
class SlideShowScreen : public Screen {
  Q_OBJECT
 public:
  SlideShowState& state() const { return *state_; }
  HeaderRow* header() const { return header_; }
  PhotoView* photoView() const { return photo_; }
  RaisedButton* startButton() const { return start_; }
  RaisedButton* allImagesButton() const { return all_; }
  RaisedButton* rouletteButton() const { return roulette_; }
  BlankCurtain* curtain() const { return curtain_; }
  AudienceButton* audienceButton() const { return tv_; }
  OnAirNote* onAirNote() const { return onAir_; }

  QWidget* makeAudienceView(QWidget* parent) override;
  bool hasAudienceView() const override { return true; }
  void audienceShown(bool shown) override;

 protected:
  SlideShowScreen(AppContext context, std::shared_ptr<PhotoSource> source, std::unique_ptr<SlideShowState> state);
  void build(qreal W, qreal H) override;
  QWidget* firstFocus() override;
  bool screenKeyPress(QKeyEvent* e) override;
  virtual void openAllImages() = 0;
  virtual void openRoulette() = 0;
  virtual void goBack() = 0;

 private:
  void render();
  void leaveThen(void (SlideShowScreen::*move)());
  // The host's note of the next photo and its seconds, kept up to date on the app's clock while
  // the audience view is open.
  void tickOnAir();

  std::shared_ptr<PhotoSource> source_;
  std::unique_ptr<SlideShowState> state_;
  HeaderRow* header_;
  PhotoView* photo_;
  RaisedButton* start_;
  RaisedButton* all_;
  RaisedButton* roulette_;
  BlankCurtain* curtain_;
  AudienceButton* tv_;
  OnAirNote* onAir_;
  QPointer<AudiencePhoto> audience_;
  bool onAirTicking_ = false;
};
