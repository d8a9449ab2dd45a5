#include "ui/widgets/dropped_images.h"

#include <QRegularExpression>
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
  // Decided by the names alone: a drag passes over the window many times a second, and a look at
  // the disk on the UI thread would hang it on a share that does not answer. An image file's name
  // may add a photo, and so may a name without a file's extension, which is most likely a folder;
  // the drop itself reads the folders off the UI thread and says when nothing could be added.
  for (const QString& path : localPathsFromDrop(mime)) {
    const QString name = image_files::fileNameOf(path);
    if (image_files::hasImageName(name)) return true;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    static const QRegularExpression fileExtension(QStringLiteral("^[A-Za-z][A-Za-z0-9]{0,4}$"));
    if (!fileExtension.match(extension).hasMatch()) return true;
  }
  return false;
}
