#pragma once

#include <QRectF>
#include <QString>

#include "ui/kit/screen.h"

class AudienceButton;
class AudiencePhoto;
class BlankCurtain;
class HeaderRow;
class OnAirNote;
class QKeyEvent;

// What the slide show, the roulette and the grid of all photos share around their own part, the
// stage: the header row with its back arrow and 「テレビに映す」, the host's 「テレビに映しています」
// over the stage while the audience view is open, and on the photo screens the blank curtain of a
// presenter remote. Each screen lays out its stage in the area the frame leaves below the header.
class PlayFrame : public Screen {
  Q_OBJECT
 public:
  HeaderRow* header() const { return header_; }
  AudienceButton* audienceButton() const { return tv_; }
  OnAirNote* onAirNote() const { return onAir_; }
  // nullptr where the screen has no blank key.
  BlankCurtain* curtain() const { return curtain_; }

  bool hasAudienceView() const override { return true; }
  void audienceShown(bool shown) override;

 protected:
  enum class Curtain { none, onBlankKey };
  PlayFrame(AppContext context, const QString& title, Curtain curtain);

  // The photo area or the grid: what the on-air note sits in.
  virtual QWidget* stage() const = 0;
  // Lays out the stage in `below`, the area under the header row inside the outer margin.
  virtual void buildStage(const QRectF& below, qreal W, qreal H) = 0;
  // The screen's own keys, after the curtain has had its say.
  virtual bool playKeyPress(QKeyEvent* e) = 0;
  // What the screen runs ends before the back arrow leaves it.
  virtual void beforeLeaving() {}
  virtual void goBack() = 0;

  // The TV's photo: black while this screen's curtain is over it.
  AudiencePhoto* makeAudiencePhoto(QWidget* parent);
  // Puts the on-air note in the top right corner of the stage.
  void placeOnAirNote(qreal W);

 private:
  void build(qreal W, qreal H) final;
  bool screenKeyPress(QKeyEvent* e) final;

  HeaderRow* header_;
  BlankCurtain* curtain_;
  AudienceButton* tv_;
  OnAirNote* onAir_;
};
