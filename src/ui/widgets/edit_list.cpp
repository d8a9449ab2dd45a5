#include "ui/widgets/edit_list.h"

EditList::EditList(TapAction onTap, QWidget* parent) : SetList(std::move(onTap), parent) {}
