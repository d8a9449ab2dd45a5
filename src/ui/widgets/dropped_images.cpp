#include "ui/widgets/dropped_images.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "platform/images/image_files.h"

QStringList localPathsFromDrop(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  return paths;
}

bool dropMayAddImages(const QMimeData* mime) {
  // Only names that are no image file's are looked up, and only until one folder is found.
  for (const QString& path : localPathsFromDrop(mime)) {
    const QFileInfo info(path);
    if (image_files::hasImageName(info.fileName()) || info.isDir()) return true;
  }
  return false;
}
