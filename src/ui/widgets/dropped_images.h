#pragma once

#include <QStringList>

class QMimeData;

// The image files among things dropped from the desktop's file manager, in drop order, as full
// native paths: local files whose names end in .jpg or .png in any letter case. Folders, other
// files and anything that is not a local file are left out.
QStringList imagePathsFromDrop(const QMimeData* mime);
