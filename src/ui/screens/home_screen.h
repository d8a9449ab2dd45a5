#pragma once

#include "ui/kit/screen.h"

class QLabel;
class RaisedButton;

// The start screen: the heading and the three ways into the game.
class HomeScreen : public Screen {
  Q_OBJECT
 public:
  explicit HomeScreen(AppContext context, QWidget* parent = nullptr);

  QLabel* heading() const { return heading_; }
  RaisedButton* playButton() const { return play_; }
  RaisedButton* editButton() const { return edit_; }
  RaisedButton* sampleButton() const { return sample_; }

 protected:
  void build(qreal W, qreal H) override;

 private:
  QLabel* heading_;
  RaisedButton* play_;
  RaisedButton* edit_;
  RaisedButton* sample_;
};
