#pragma once

#include <QStringList>

class QMimeData;

// The local files and folders among things dropped from the desktop's file manager, in drop
// order; anything that is not a local file is left out.
QStringList localPathsFromDrop(const QMimeData* mime);

// Whether a drop is worth taking: it holds an image file or a folder that may hold some, told by
// the names alone, without a look at the disk.
bool dropMayAddImages(const QMimeData* mime);
