#pragma once

#include <QPointer>

#include <memory>

#include "ui/screens/play/photo_source.h"
#include "ui/screens/play/play_frame.h"
#include "ui/screens/play/slide_show_state.h"

class AudiencePhoto;
class PhotoView;
class RaisedButton;

// The slide-show screen both variants share; they differ in their photos and where they lead.
class SlideShowScreen : public PlayFrame {
  Q_OBJECT
 public:
  SlideShowState& state() const { return *state_; }
  PhotoView* photoView() const { return photo_; }
  RaisedButton* startButton() const { return start_; }
  RaisedButton* allImagesButton() const { return all_; }
  RaisedButton* rouletteButton() const { return roulette_; }

  QWidget* makeAudienceView(QWidget* parent) override;
  void audienceShown(bool shown) override;

 protected:
  SlideShowScreen(AppContext context, std::shared_ptr<PhotoSource> source, std::unique_ptr<SlideShowState> state);
  QWidget* stage() const override;
  void buildStage(const QRectF& below, qreal W, qreal H) override;
  QWidget* firstFocus() override;
  bool playKeyPress(QKeyEvent* e) override;
  void beforeLeaving() override;
  virtual void openAllImages() = 0;
  virtual void openRoulette() = 0;

 private:
  void render();
  void leaveThen(void (SlideShowScreen::*move)());
  // The host's note of the next photo and its seconds, kept up to date on the app's clock while
  // the audience view is open.
  void tickOnAir();

  std::shared_ptr<PhotoSource> source_;
  std::unique_ptr<SlideShowState> state_;
  PhotoView* photo_;
  RaisedButton* start_;
  RaisedButton* all_;
  RaisedButton* roulette_;
  QPointer<AudiencePhoto> audience_;
  bool onAirTicking_ = false;
};
