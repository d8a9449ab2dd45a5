#pragma once

#include "ui/kit/screen.h"

class HeaderRow;
class PhotoList;

// The set chooser: every stored set as a card; a tap plays the set once its photos are found.
class PhotoListScreen : public Screen {
  Q_OBJECT
 public:
  explicit PhotoListScreen(AppContext context, QWidget* parent = nullptr);

  HeaderRow* header() const { return header_; }
  PhotoList* list() const { return list_; }

 protected:
  void build(qreal W, qreal H) override;
  void release() override;
  QWidget* firstFocus() override;

 private:
  HeaderRow* header_;
  PhotoList* list_;
};
