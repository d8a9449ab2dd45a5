#include "ui/widgets/edit_list.h"

// The set editor arrives with its own screen; until then a tap on a card has nowhere to go.
EditList::EditList(QWidget* parent) : SetList([](PhotoModelPtr, int) {}, parent) {}
