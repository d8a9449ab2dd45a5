#pragma once

#include "ui/widgets/set_list.h"

// The set list of the set management screens: a tap opens the set in the editor, which the
// screen that holds the list gives as `onTap`.
class EditList : public SetList {
  Q_OBJECT
 public:
  EditList(HostSets& sets, TapAction onTap, QWidget* parent = nullptr);
};
