#include "ui/widgets/edit_list.h"

EditList::EditList(HostSets& sets, TapAction onTap, QWidget* parent) : SetList(sets, std::move(onTap), parent) {}
