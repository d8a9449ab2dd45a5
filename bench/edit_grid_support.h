#pragma once

// What the editor benchmarks ask of the thumbnail grid.

#include <QScrollBar>

#include "ui/widgets/edit_grid.h"

namespace bench {

// Whether every tile made for the screen of the grid in view shows its decoded photo.
inline bool screenDecoded(const EditGrid& grid) {
  if (grid.madeTiles() == 0) return false;
  const int first = int(grid.verticalScrollBar()->value() / grid.cellSide()) * EditGrid::columns;
  for (int k = first; k < first + grid.madeTiles(); ++k)
    if (grid.tileAt(k) && !grid.tileAt(k)->isDecoded()) return false;
  return true;
}

}  // namespace bench
