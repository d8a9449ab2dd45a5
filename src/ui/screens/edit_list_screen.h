#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "ui/kit/screen.h"

class EditList;
class HeaderRow;
class RaisedButton;

// The entry to set management: every stored set as a card, the way to a new set, and reading in
// a set that was written out on another computer.
class EditListScreen : public Screen {
  Q_OBJECT
 public:
  explicit EditListScreen(AppContext context, QWidget* parent = nullptr);

  HeaderRow* header() const { return header_; }
  EditList* list() const { return list_; }
  RaisedButton* newButton() const { return new_; }
  RaisedButton* readInButton() const { return readIn_; }

 protected:
  void build(qreal W, qreal H) override;
  void release() override;
  QWidget* firstFocus() override;

 private:
  // "読み込む": a chosen set folder's set, once every photo it names is found in the folder, goes
  // to the end of the stored list.
  static QCoro::Task<> readIn(QPointer<EditListScreen> self);

  HeaderRow* header_;
  EditList* list_;
  RaisedButton* new_;
  RaisedButton* readIn_;
};
