#pragma once

#include "ui/kit/screen.h"

class EditList;
class HeaderRow;
class RaisedButton;

// The entry to set management: every stored set as a card, and the way to a new set.
class EditListScreen : public Screen {
  Q_OBJECT
 public:
  explicit EditListScreen(QWidget* parent = nullptr);

  HeaderRow* header() const { return header_; }
  EditList* list() const { return list_; }
  RaisedButton* newButton() const { return new_; }

 protected:
  void build(qreal W, qreal H) override;
  void release() override;
  QWidget* firstFocus() override;

 private:
  HeaderRow* header_;
  EditList* list_;
  RaisedButton* new_;
};
