/*
 * Ties a spin state to its display: keys click the buttons, the buttons drive the state, and its
 * changed signal runs render(), which updates the photo, the Start/Stop button and the audience
 * copy. Each render also queues decoding of the photos to come.
 */
#pragma once

#include <QPointer>

#include <memory>

#include "ui/screens/play/photo_source.h"
#include "ui/screens/play/play_frame.h"
#include "ui/screens/play/roulette_state.h"

class AudiencePhoto;
class PhotoView;
class QLabel;
class RaisedButton;

// The roulette screen both variants share; they differ in their photos and way back.
class RouletteView : public PlayFrame {
  Q_OBJECT
 public:
  RouletteState& state() const { return *state_; }
  PhotoView* photoView() const { return photo_; }
  QLabel* prompt() const { return prompt_; }
  RaisedButton* startStopButton() const { return startStop_; }
  RaisedButton* passButton() const { return pass_; }
  RaisedButton* tooBadButton() const { return tooBad_; }

  QWidget* makeAudienceView(QWidget* parent) override;

 protected:
  RouletteView(AppContext context, std::shared_ptr<PhotoSource> source, std::unique_ptr<RouletteState> state);
  QWidget* stage() const override;
  void buildStage(const QRectF& below, qreal W, qreal H) override;
  QWidget* firstFocus() override;
  bool playKeyPress(QKeyEvent* e) override;
  void beforeLeaving() override;

 private:
  void render();
  void decodeAhead();
  // Wraps past the last photo and skips the one on show: with 10 photos, index 8 showing and room
  // for 3, it requests 1, 0, then 9.
  void decodeAheadFor(QSize box);

  std::shared_ptr<PhotoSource> source_;
  std::unique_ptr<RouletteState> state_;
  PhotoView* photo_;
  QLabel* prompt_;
  RaisedButton* startStop_;
  RaisedButton* pass_;
  RaisedButton* tooBad_;
  // Becomes null when the audience view is destroyed, which render() and decodeAhead() test before
  // using it.
  QPointer<AudiencePhoto> audience_;
};
