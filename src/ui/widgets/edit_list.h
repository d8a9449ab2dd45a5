#pragma once

#include "ui/widgets/set_list.h"

// The set list of the set management screens: a tap opens the set in the editor.
class EditList : public SetList {
  Q_OBJECT
 public:
  explicit EditList(QWidget* parent = nullptr);
};
